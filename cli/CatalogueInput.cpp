#include "CatalogueInput.h"

#include <optional>

#include "CatalogueRows.h"

namespace {

// The window reads a catalogue on its user-interface thread and lets pending
// events run between records; here there are none.
void NoEvents() {}

} // namespace

SourceText ReadCatalogueText(CatalogueKind kind, const std::string& source, std::istream& in)
{
    SourceText loaded = ReadSource(source, in);
    if (!loaded.failure.empty())
        return loaded;
    // The same steps as a load, over the bytes the catalogue was read into.
    // Only a farm catalogue can be rejected.
    const std::optional<std::size_t> prepared = PrepareCatalogueText(kind, loaded.Bytes());
    if (!prepared) {
        loaded = SourceText();
        loaded.failure = (source == "-" ? std::string("standard input") : source) +
                         ": the farm catalogue is not valid UTF-8";
        return loaded;
    }
    loaded.Truncate(*prepared);
    return loaded;
}

void ForEachCatalogueRow(CatalogueKind kind, std::string_view text,
                         const std::function<void(CatalogueRow)>& addRow)
{
    ReadCatalogueRows(kind, text, NoEvents, addRow);
}
