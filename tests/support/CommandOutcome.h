#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "CatalogueCommand.h"

// What one in-process run of a velkor-catalogue command line left.
struct Outcome
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the command line with `in` as its standard input.
inline Outcome RunCommand(const std::vector<std::string>& args, std::istream& in)
{
    std::ostringstream out;
    std::ostringstream err;
    Outcome outcome;
    outcome.exitCode = RunCatalogueCommand(args, in, out, err);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

// Runs the command line with `input` as its standard input.
inline Outcome RunCommand(const std::vector<std::string>& args, const std::string& input = {})
{
    std::istringstream in(input);
    return RunCommand(args, in);
}
