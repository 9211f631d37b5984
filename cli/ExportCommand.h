#pragma once

#include <iosfwd>

#include "CatalogueRequests.h"

// velkor-catalogue KIND [SOURCE]: the rows the window would list, kept by
// --where and, with --sort, ordered as the window orders them. Returns an
// export's exit code (ExitCodes.h); out of memory throws.
int RunExport(const ExportRequest& request, std::istream& in, std::ostream& out, std::ostream& err);
