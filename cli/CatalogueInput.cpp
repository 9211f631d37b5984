#include "CatalogueInput.h"

#include <optional>

#include "AnsiText.h"
#include "CatalogueReader.h"

namespace {

// The window reads a catalogue on its user-interface thread and lets pending
// events run between records; here there are none.
void NoEvents() {}

} // namespace

SourceText ReadCatalogueText(CatalogueKind kind, const std::string& source, std::istream& in)
{
    SourceText loaded = ReadSource(source, in);
    if (!loaded.failure.empty() || kind != CatalogueKind::Farm)
        return loaded;
    const std::optional<std::size_t> converted = Utf8ToAnsiInPlace(loaded.Bytes());
    if (!converted) {
        loaded = SourceText();
        loaded.failure = (source == "-" ? std::string("standard input") : source) +
                         ": the farm catalogue is not valid UTF-8";
        return loaded;
    }
    loaded.Truncate(*converted);
    return loaded;
}

void ForEachCatalogueRow(CatalogueKind kind, std::string_view text,
                         const std::function<void(CatalogueRow)>& addRow)
{
    if (kind == CatalogueKind::Farm)
        ReadFarmRows(text, NoEvents, addRow);
    else
        ReadPastureRows(text, NoEvents, addRow);
}
