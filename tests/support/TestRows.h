#pragma once

#include <string>
#include <utility>
#include <vector>

#include "AnsiText.h"
#include "CatalogueRow.h"

// The cells of a list row for a test, by column; a test names the cells it
// cares about: MakeRow({.id = "10001", .price = "-"}).
struct RowCells
{
    std::string id;
    std::string suitSeries = "suit";
    std::string typeName = "type";
    std::string itemName = "item";
    std::string price = "1";
    std::string experience = "1";
    std::string validDays = "30";
};

inline CatalogueRow MakeRow(RowCells cells)
{
    return CatalogueRow{{std::move(cells.id), std::move(cells.suitSeries), std::move(cells.typeName),
                         std::move(cells.itemName), std::move(cells.price), std::move(cells.experience),
                         std::move(cells.validDays)}};
}

// A row from UTF-8 cells, held in code page 936 as the readers give them.
inline CatalogueRow MakeRowFromUtf8(const RowCells& utf8)
{
    return MakeRow({Utf8ToAnsi(utf8.id), Utf8ToAnsi(utf8.suitSeries), Utf8ToAnsi(utf8.typeName),
                    Utf8ToAnsi(utf8.itemName), Utf8ToAnsi(utf8.price), Utf8ToAnsi(utf8.experience),
                    Utf8ToAnsi(utf8.validDays)});
}

// The IDs first, first + 1, ... as text: the rows a generated catalogue holds.
inline std::vector<std::string> Ids(int first, int count)
{
    std::vector<std::string> ids;
    for (int id = first; id < first + count; ++id)
        ids.push_back(std::to_string(id));
    return ids;
}
