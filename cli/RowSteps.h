#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRequests.h"
#include "CatalogueSource.h"
#include "SortKeys.h"

// The steps export and diff both take, each written once, each with its
// message on failure.

// What starts every message of the command but the window's own.
inline constexpr std::string_view kProgramPrefix = "velkor-catalogue: ";

// SOURCE read and made the readers' text (ReadCatalogueText); nothing, with
// the reason written to `err`, when it cannot be.
std::optional<SourceText> ReadSourceStep(const RowOptions& options, const std::string& source,
                                         std::istream& in, std::ostream& err);

// The order --sort asks for (SortOrder). A cell that ends the sort is
// reported to `err` as the window's error box says it, and nothing is given.
std::optional<std::vector<std::size_t>> SortStep(const std::vector<CatalogueRow>& rows,
                                                 const RowOptions& options, NonIntegerCells nonIntegers,
                                                 std::ostream& err);
