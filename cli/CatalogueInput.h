#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "CatalogueSource.h"

// A catalogue's text as the command reads it, the steps of a load: SOURCE read
// (ReadSource), then the farm text converted from UTF-8 all or nothing, over
// the bytes it was read into; the pasture text stays as it came. On failure,
// `failure` says what went wrong and which source, without the program's name.
SourceText ReadCatalogueText(CatalogueKind kind, const std::string& source, std::istream& in);

// The rows of a text read so, in catalogue order, by the kind's reader.
void ForEachCatalogueRow(CatalogueKind kind, std::string_view text,
                         const std::function<void(CatalogueRow)>& addRow);
