#pragma once

#include <functional>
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

// Where a farm catalogue's item text starts; a pasture catalogue never holds
// it, so it also tells a farm catalogue's text from a pasture one's.
inline constexpr std::string_view kFarmItemStart = R"({"item_info": )";
