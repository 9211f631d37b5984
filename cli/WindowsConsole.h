#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// velkor-catalogue's standard streams and arguments on Windows. Output that
// goes to a console is written to it as Unicode text (WriteConsoleW), so that
// Chinese reads right whatever the console's code page; output to a file or
// a pipe stays UTF-8 bytes, unchanged, with no line-end translation. Made once
// in main(), before anything is written.
class WindowsConsole final
{
public:
    WindowsConsole();
    ~WindowsConsole();
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    std::ostream& Out();
    std::ostream& Err();

private:
    struct ConsoleStream;
    std::unique_ptr<ConsoleStream> out_; // null when standard output is no console
    std::unique_ptr<ConsoleStream> err_;
};

// The command line's arguments after the program's name, from the wide
// command line, in UTF-8: a Chinese caption or file name arrives whole, not
// through the ANSI code page.
std::vector<std::string> WideCommandLineArguments();
