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
