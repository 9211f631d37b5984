#pragma once

#include <string>
#include <variant>
#include <vector>

#include "CatalogueRequests.h"

struct ParsedCommandLine
{
    enum class Outcome
    {
        Run,
        Help,
        Version,
        Usage, // the command line is wrong; `problem` says how
    };
    Outcome outcome = Outcome::Usage;
    std::variant<ExportRequest, DiffRequest> request;
    std::string problem;
};

// `args` without the program name, by the option table (OptionTable.h).
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
