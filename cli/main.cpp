// velkor-catalogue: a catalogue's rows for scripts and spreadsheets.

#include <iostream>
#include <string>
#include <vector>

#include "CatalogueCommand.h"

#ifdef _WIN32
#include "WindowsConsole.h"
#endif

int main(int argc, char* argv[])
{
    // The streams are used alone, so they need not keep step with C stdio:
    // large reads and writes then go straight through.
    std::ios::sync_with_stdio(false);
#ifdef _WIN32
    (void)argc;
    (void)argv;
    WindowsConsole console;
    return RunCatalogueCommand(WideCommandLineArguments(), std::cin, console.Out(), console.Err());
#else
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunCatalogueCommand(args, std::cin, std::cout, std::cerr);
#endif
}
