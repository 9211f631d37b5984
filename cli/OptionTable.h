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

// Where the usage lines show an option.
enum class SynopsisPlace
{
    Listed, // among the options of an export's usage line
    Alone,  // on a line of its own, given alone (--help, --version)
    Left,   // in the help and the manual page only
};

// One option of velkor-catalogue, declared once: the parser, the usage line,
// --help and the manual page are all made from this row, and 说明.txt and the
// README's synopsis are held to it by a test. Texts are paragraphs parted by
// an empty line, one literal each; the help and the manual page wrap them.
struct CommandOption
{
    std::string_view name;  // "--sort"
    std::string_view alias; // "-h", or empty
    std::string_view value; // what the value is called ("COLUMN[:desc]"); empty for a switch
    bool repeatable;        // given more than once, each counts
    SynopsisPlace synopsis;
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

// The kinds of catalogue, by the words a command line names them with.
struct KindName
{
    std::string_view name; // "farm"
    CatalogueKind kind;
};
std::span<const KindName> KindNames();
// The kinds' words parted by `between`: "farm|pasture", "farm or pasture".
std::string KindWords(std::string_view between);

// A form of the command line: its word, then a kind, then the sources it
// reads. The parser counts a command line's operands by it, and the usage
// lines, --help and the manual page show it.
struct CommandForm
{
    std::string_view word;                     // "diff"; empty for an export
    std::span<const std::string_view> sources; // each source's name: SOURCE, or OLD and NEW
    bool sourcesOptional;                      // left out, the compiled-in address stands in
    std::string_view tooMany;                  // leads the message on an operand too many
    std::string_view options;                  // how its usage line shows the options; empty to list them
};
const CommandForm& ExportForm();
const CommandForm& DiffForm();

// The command's words that are not options (the kind, SOURCE), and the
// paragraphs that introduce the command and diff, for the help and the
// manual page.
struct CommandOperand
{
    std::string_view name; // empty for the kind, which is named by its words (KindNames)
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
