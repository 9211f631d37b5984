#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "RowSink.h"
#include "TextOutput.h"

// The rows' IDs joined by commas into one line (AppendToIdString), ready to
// paste into a custom application's parameters; the same in every text format.
class IdStringWriter final : public RowSink
{
public:
    explicit IdStringWriter(std::ostream& out);

    void Row(const CatalogueRow& row) override;
    // The ID alone: the caller gives diff's added rows only.
    void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old) override;
    std::string Finish() override;

private:
    TextOutput output_;
    std::string ids_; // code page 936, converted once at the end
};
