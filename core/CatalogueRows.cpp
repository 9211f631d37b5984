/*
 * Routes a catalogue by its kind, first through preparation and then to the matching reader; the
 * farm reader needs the prepared text because it steps over characters as code page 936 bytes.
 */
#include "CatalogueRows.h"

#include <utility>

#include "AnsiText.h"
#include "CatalogueReader.h"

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

// Integer division drops an incomplete group of four: 7 rows give 1, and 3 give 0.
std::string StatisticsCaption(std::size_t rowCount)
{
    // The caption's fixed parts are code page 936 bytes.
    return "\xCD\xB3\xBC\xC6\xA3\xBA\xB9\xB2" + std::to_string(rowCount / 4) + "\xCC\xD7";
}
