#pragma once

#include <array>
#include <functional>
#include <span>
#include <string_view>

#include "CatalogueRow.h"

// The two catalogue readers. pump() is called wherever the reader lets the
// user-interface thread process pending events: once before the records, then
// at the start of every pass. addRow() receives each kept record in catalogue
// order. Neither reader keeps a row across a pump() call.
void ReadFarmRows(std::string_view text, const std::function<void()>& pump,
                  const std::function<void(CatalogueRow)>& addRow);
void ReadPastureRows(std::string_view text, const std::function<void()>& pump,
                     const std::function<void(CatalogueRow)>& addRow);

// A kept record's cells as views: the ID, suit series, item name, price and
// experience are the bytes of the text as they stand, the type name one of
// the fixed texts, and the days valid only until addRow() returns.
struct CatalogueRowView
{
    std::array<std::string_view, CatalogueRow::kColumnCount> cells;
};

// The readers above, handing views instead of rows and letting no events run.
// The same rows in the same order. The farm reader deletes the joints it
// deletes in the text's own bytes, from the first joint on, so views of
// earlier rows stay valid and the bytes after the items are left stale.
void ReadFarmRowViews(std::span<char> text, const std::function<void(const CatalogueRowView&)>& addRow);
void ReadPastureRowViews(std::string_view text, const std::function<void(const CatalogueRowView&)>& addRow);

// Where a farm catalogue's item text starts; a pasture catalogue never holds
// it, so it also tells a farm catalogue's text from a pasture one's.
inline constexpr std::string_view kFarmItemStart = R"({"item_info": )";
