#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueReader.h"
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

// The rows the view readers hand, their views read only once the reading is
// over, as diff reads them; the days, valid only during the call, copied at
// once. The text is a copy, since the farm reader may delete joints in it.
inline std::vector<CatalogueRow> RunViewReader(CatalogueKind kind, std::string text)
{
    std::vector<CatalogueRowView> views;
    std::vector<std::string> days;
    const auto addRow = [&](const CatalogueRowView& view) {
        views.push_back(view);
        days.emplace_back(view.cells[CatalogueRow::ValidDays]);
    };
    if (kind == CatalogueKind::Farm)
        ReadFarmRowViews(text, addRow);
    else
        ReadPastureRowViews(text, addRow);
    std::vector<CatalogueRow> rows(views.size());
    for (std::size_t r = 0; r < views.size(); ++r) {
        for (int i = 0; i < CatalogueRow::kColumnCount; ++i)
            rows[r].cells[i] = std::string(views[r].cells[i]);
        rows[r].cells[CatalogueRow::ValidDays] = days[r];
    }
    return rows;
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
