#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "ExitCodes.h"

// The whole of velkor-catalogue: `args` without the program name. Reads `in`
// only for the source "-"; writes the rows to `out` and every message to
// `err`. Returns the exit code (ExitCodes.h). Never throws.
int RunCatalogueCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                        std::ostream& err);
