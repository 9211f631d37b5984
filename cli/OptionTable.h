#pragma once

#include <span>
#include <string>
#include <string_view>

#include "CatalogueRequests.h"

// What the options of one command line ask for, filled in as they are read.
struct OptionSettings
{
    RowOptions rows;
    bool help = false;
    bool version = false;
};

// One option of velkor-catalogue, declared once: the parser, the usage line,
// --help and the manual page are all made from this row, and 说明.txt is held
// to it by a test. Texts are paragraphs, one line each, parted by an empty
// line; the help and the manual page wrap them.
struct CommandOption
{
    std::string_view name;  // "--sort"
    std::string_view alias; // "-h", or empty
    std::string_view value; // what the value is called ("COLUMN[:desc]"); empty for a switch
    bool repeatable;        // given more than once, each counts
    bool inSynopsis;        // shown in the usage line
    std::string_view chinese;
    std::string_view english;
    // Takes the value (empty for a switch) into `settings`; says what is
    // wrong with it, in one line, or gives "".
    std::string (*apply)(std::string_view value, OptionSettings& settings);
};

std::span<const CommandOption> CommandOptions();

// The formats of --format, by name.
struct FormatName
{
    std::string_view name;
    OutputFormat format;
};
std::span<const FormatName> FormatNames();

// The command's words that are not options (KIND, SOURCE, diff), and the
// paragraphs that introduce the command and diff, for the help and the
// manual page.
struct CommandOperand
{
    std::string_view name;
    std::string_view chinese;
    std::string_view english;
};
std::span<const CommandOperand> CommandOperands();

struct CommandDescription
{
    std::string_view chinese;
    std::string_view english;
};
CommandDescription ProgramDescription();
CommandDescription DiffDescription();

// Command lines that work as typed in cmd.exe, PowerShell and a POSIX shell
// alike: every value that holds a shell's special character in double quotes.
struct CommandExample
{
    std::string_view command;
    std::string_view chinese;
    std::string_view english;
};
std::span<const CommandExample> CommandExamples();
