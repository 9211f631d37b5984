#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "CatalogueRow.h"

// The seven columns as the command names them: the English name used by
// --sort and the JSON output beside the header caption (CatalogueRow::kCaptions).
struct ColumnName
{
    CatalogueRow::Column column;
    std::string_view english;

    std::string_view Caption() const { return CatalogueRow::kCaptions[column]; }
};

inline constexpr std::array<ColumnName, CatalogueRow::kColumnCount> kColumns{{
    {CatalogueRow::Id, "id"},
    {CatalogueRow::SuitSeries, "suit"},
    {CatalogueRow::TypeName, "type"},
    {CatalogueRow::ItemName, "name"},
    {CatalogueRow::Price, "price"},
    {CatalogueRow::Experience, "exp"},
    {CatalogueRow::ValidDays, "days"},
}};

// The caption of diff's leading column, which says whether a row was added,
// removed or changed.
inline constexpr std::string_view kStatusCaption = "状态";

// The column a --sort argument names: an English name (any letter case) or a
// header caption, in UTF-8 or in code page 936 (a Windows console's arguments).
std::optional<CatalogueRow::Column> FindColumn(std::string_view name);

// "id, suit, type, name, price, exp, days": the English names, for messages.
std::string ColumnNameList();
