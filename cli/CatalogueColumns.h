#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "CatalogueRow.h"

// The seven columns as the command names them: the window's header caption
// (UTF-8) and the English name used by --sort and the JSON output.
struct ColumnName
{
    CatalogueRow::Column column;
    std::string_view caption;
    std::string_view english;
};

// clang-format off
inline constexpr std::array<ColumnName, CatalogueRow::kColumnCount> kColumns{{
    {CatalogueRow::Id,         "ID号",       "id"},
    {CatalogueRow::SuitSeries, "套装系列",   "suit"},
    {CatalogueRow::TypeName,   "类型",       "type"},
    {CatalogueRow::ItemName,   "单品名称",   "name"},
    {CatalogueRow::Price,      "价格",       "price"},
    {CatalogueRow::Experience, "经验",       "exp"},
    {CatalogueRow::ValidDays,  "有效期(天)", "days"},
}};
// clang-format on

// The column a --sort argument names: an English name (any letter case) or a
// header caption, in UTF-8 or in code page 936 (a Windows console's arguments).
std::optional<CatalogueRow::Column> FindColumn(std::string_view name);
