#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Exit codes of velkor-catalogue. 64 is the usual code for a wrong command line.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUnsortable = 2;
inline constexpr int kExitUsage = 64;

// The whole of velkor-catalogue: `args` without the program name. Reads `in`
// only for the source "-"; writes the rows to `out` and every message to
// `err`. Returns the exit code. Never throws.
int RunCatalogueCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                        std::ostream& err);
