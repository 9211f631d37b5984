#pragma once

#include <array>
#include <string>
#include <string_view>

// One row of the catalogue list: code page 936 bytes as cut from the
// catalogue, one cell per column.
struct CatalogueRow
{
    // The list's columns in cell order. The numbers are the columns' data
    // positions, whatever order the header shows them in: the window's
    // SortColumn and the list model's column numbers are these.
    enum Column : int
    {
        Id,
        SuitSeries,
        TypeName,
        ItemName,
        Price,
        Experience,
        ValidDays
    };
    static constexpr int kColumnCount = 7;

    // The columns' header captions in UTF-8, by data position: the window's
    // list and the command line show the same.
    // clang-format off
    static constexpr std::array<std::string_view, kColumnCount> kCaptions{
        "ID号", "套装系列", "类型", "单品名称", "价格", "经验", "有效期(天)"};
    // clang-format on

    std::array<std::string, kColumnCount> cells;
};

// The columns that sort by number; the others sort by their text.
constexpr bool IsNumericColumn(CatalogueRow::Column column)
{
    return column == CatalogueRow::Id || column == CatalogueRow::Price ||
           column == CatalogueRow::Experience || column == CatalogueRow::ValidDays;
}

// Which catalogue a load fetches.
enum class CatalogueKind : int
{
    Farm = 8,
    Pasture = 9
};
