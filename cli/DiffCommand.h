#pragma once

#include <iosfwd>

#include "CatalogueRequests.h"

// velkor-catalogue diff KIND OLD NEW: both sources read as an export reads
// one, compared (CompareCatalogues), kept by --where (a changed row when its
// old or its new row matches), sorted by --sort (a changed row by its new
// cell, cells that are not integers after the integers) and written in the
// chosen format after a status column. Returns diff's exit code
// (ExitCodes.h); out of memory throws.
int RunDiff(const DiffRequest& request, std::istream& in, std::ostream& out, std::ostream& err);
