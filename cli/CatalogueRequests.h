#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CatalogueLimit.h"
#include "CatalogueRow.h"
#include "OutputFormat.h"
#include "RowFilter.h"

// What both commands do with the rows they print: which kind of catalogue,
// how much of a download they take, which rows (--where), in which order
// (--sort), how written and where to.
struct RowOptions
{
    CatalogueKind kind = CatalogueKind::Farm;
    std::optional<CatalogueRow::Column> sortColumn; // none: the command's own order
    int sortSign = 1;                               // 1 ascending, -1 descending, as the window's SortSign
    OutputFormat format = OutputFormat::Tsv;
    bool ids = false;
    bool excel = false;
    std::vector<RowCondition> where;         // all of them to match
    std::string output;                      // --output, UTF-8; empty for standard output
    std::uint64_t maxSize = kCatalogueLimit; // --max-size: the most bytes a source may hold
};

// velkor-catalogue KIND [SOURCE]: one catalogue's rows.
struct ExportRequest
{
    RowOptions rows;
    std::string source; // as given, UTF-8; empty for the compiled-in address
};

// velkor-catalogue diff KIND OLD NEW: what changed from one catalogue to another.
struct DiffRequest
{
    RowOptions rows;
    std::string oldSource;
    std::string newSource;
};

// The address a kind is read from when no SOURCE is given: the compiled-in
// one, as the window's.
std::string DefaultAddress(CatalogueKind kind);
