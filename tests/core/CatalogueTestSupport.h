#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueReference.h"
#include "CatalogueRow.h"

// What a reader did: its rows, and the order of its calls as a string, 'P' for
// a pump and 'R' for a row.
struct ReaderLog
{
    std::vector<CatalogueRow> rows;
    std::string calls;
};

using CatalogueReaderFunction = void (*)(std::string_view, const std::function<void()>&,
                                         const std::function<void(CatalogueRow)>&);

inline ReaderLog RunReader(CatalogueReaderFunction reader, std::string_view text)
{
    ReaderLog log;
    reader(
        text, [&] { log.calls += 'P'; },
        [&](CatalogueRow row) {
            log.calls += 'R';
            log.rows.push_back(std::move(row));
        });
    return log;
}

inline bool operator==(const CatalogueRow& a, const CatalogueRow& b)
{
    return a.cells == b.cells;
}

inline void PrintTo(const CatalogueRow& row, std::ostream* os)
{
    *os << "{";
    for (const std::string& cell : row.cells)
        *os << testing::PrintToString(cell) << (&cell == &row.cells.back() ? "" : ", ");
    *os << "}";
}
