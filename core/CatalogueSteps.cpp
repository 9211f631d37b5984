/*
 * Takes a catalogue from raw bytes to rows in two stages, both chosen by the same kind:
 * preparation, then a reader over the prepared length. Any kind other than Farm takes the pasture
 * path. A rejected preparation leaves no text to read.
 */
#include "CatalogueSteps.h"

#include <utility>

#include "AnsiText.h"
#include "CatalogueReader.h"
#include "Cp936Texts.h"

std::optional<std::size_t> PrepareCatalogueText(CatalogueKind kind, std::span<char> bytes)
{
    if (kind == CatalogueKind::Farm)
        return Utf8ToAnsiInPlace(bytes);
    return bytes.size();
}

std::optional<std::string> PrepareCatalogueText(CatalogueKind kind, std::string bytes)
{
    if (kind == CatalogueKind::Farm)
        return Utf8ToAnsiInPlace(std::move(bytes));
    return bytes;
}

void ReadCatalogueRows(CatalogueKind kind, std::string_view text, const std::function<void()>& pump,
                       const std::function<void(CatalogueRow)>& addRow)
{
    if (kind == CatalogueKind::Farm)
        ReadFarmRows(text, pump, addRow);
    else
        ReadPastureRows(text, pump, addRow);
}

// The farm reader gets the writable span because it may erase joints in it, so the text may be
// changed afterwards; the pasture reader gets a read-only view.
void ReadCatalogueRowViews(CatalogueKind kind, std::span<char> text,
                           const std::function<void(const CatalogueRowView&)>& addRow)
{
    if (kind == CatalogueKind::Farm)
        ReadFarmRowViews(text, addRow);
    else
        ReadPastureRowViews(std::string_view(text.data(), text.size()), addRow);
}

std::string StatisticsCaption(std::size_t rowCount)
{
    std::string caption(kStatisticsLead.cp936);
    caption += std::to_string(rowCount / 4);
    caption += kStatisticsTail.cp936;
    return caption;
}
