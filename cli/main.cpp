// velkor-catalogue: a catalogue's rows for scripts and spreadsheets.

#include <iostream>
#include <string>
#include <vector>

#include "CatalogueCommand.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// The output is UTF-8 bytes: no line-end translation on the standard streams,
// and a console shows it as UTF-8 for as long as the program runs.
class ConsoleForUtf8 final
{
public:
    ConsoleForUtf8() : outputCodePage_(GetConsoleOutputCP())
    {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
        if (outputCodePage_ != 0)
            SetConsoleOutputCP(CP_UTF8);
    }
    ~ConsoleForUtf8()
    {
        if (outputCodePage_ != 0)
            SetConsoleOutputCP(outputCodePage_);
    }
    ConsoleForUtf8(const ConsoleForUtf8&) = delete;
    ConsoleForUtf8& operator=(const ConsoleForUtf8&) = delete;

private:
    UINT outputCodePage_;
};

} // namespace
#endif

int main(int argc, char* argv[])
{
#ifdef _WIN32
    const ConsoleForUtf8 console;
#endif
    // The streams are used alone, so they need not keep step with C stdio:
    // large reads and writes then go straight through.
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return RunCatalogueCommand(args, std::cin, std::cout, std::cerr);
}
