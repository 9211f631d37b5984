#pragma once

#include <array>
#include <string>

// One row of the catalogue list, cells in column order: ID, suit series, type
// name, item name, price, experience, validity in days. Cells hold code page
// 936 bytes as cut from the catalogue.
struct CatalogueRow
{
    std::array<std::string, 7> cells;
};

// Which catalogue a load fetches.
enum class CatalogueKind : int
{
    Farm = 8,
    Pasture = 9
};
