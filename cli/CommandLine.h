#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRow.h"
#include "RowFilter.h"

enum class OutputFormat
{
    Tsv,
    Csv,
    Json
};

// What one run of velkor-catalogue is asked to do.
struct CommandOptions
{
    CatalogueKind kind = CatalogueKind::Farm;
    std::string source;                             // as given; empty for the compiled-in address
    std::optional<CatalogueRow::Column> sortColumn; // none: catalogue order
    int sortSign = 1;                               // 1 ascending, -1 descending, as the window's SortSign
    OutputFormat format = OutputFormat::Tsv;
    bool ids = false;
    bool excel = false;
    std::vector<RowCondition> where; // --where, all of them to match

    // velkor-catalogue diff KIND OLD NEW: the two sources compared.
    bool diff = false;
    std::string oldSource;
    std::string newSource;
};

struct ParsedCommandLine
{
    enum class Outcome
    {
        Run,
        Help,
        Usage, // the command line is wrong; `problem` says how
    };
    Outcome outcome = Outcome::Usage;
    CommandOptions options;
    std::string problem;
};

// `args` without the program name.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The synopsis shown with a usage error, and the whole help (Chinese and
// English), both UTF-8.
std::string UsageText();
std::string HelpText();

// The address a kind is read from when no SOURCE is given.
std::string DefaultAddress(CatalogueKind kind);
