#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "CatalogueReader.h"
#include "CatalogueRow.h"

// The steps from a downloaded catalogue to its rows, shared by the window's
// load worker and velkor-catalogue, so that both list a catalogue alike.

// Makes a download's bytes the text the readers take, where they lie: the farm
// catalogue is converted from UTF-8 all or nothing, the pasture catalogue is
// read as it came. Gives the text's length, never more than the bytes', or
// nothing when a farm catalogue is rejected.
std::optional<std::size_t> PrepareCatalogueText(CatalogueKind kind, std::span<char> bytes);

// The same over a string, returned cut to its text.
std::optional<std::string> PrepareCatalogueText(CatalogueKind kind, std::string bytes);

// The reader of the kind (CatalogueReader.h), with its pump() and addRow().
void ReadCatalogueRows(CatalogueKind kind, std::string_view text, const std::function<void()>& pump,
                       const std::function<void(CatalogueRow)>& addRow);

// The views reader of the kind (ReadFarmRowViews, ReadPastureRowViews).
void ReadCatalogueRowViews(CatalogueKind kind, std::span<char> text,
                           const std::function<void(const CatalogueRowView&)>& addRow);

// The caption of a filled list: "统计：共" + rows / 4 + "套", in code page 936.
std::string StatisticsCaption(std::size_t rowCount);
