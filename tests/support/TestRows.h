#pragma once

#include <string>
#include <utility>
#include <vector>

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

// The IDs first, first + 1, ... as text: the rows a generated catalogue holds.
inline std::vector<std::string> Ids(int first, int count)
{
    std::vector<std::string> ids;
    for (int id = first; id < first + count; ++id)
        ids.push_back(std::to_string(id));
    return ids;
}
