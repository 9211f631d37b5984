#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "RowSink.h"
#include "TextOutput.h"

// A JSON array of one object a line, keyed by the columns' English names
// (kColumns), every value a string converted from code page 936 to UTF-8.
// diff's objects lead with "status", and a changed row's old values of the
// changed columns stand under "old".
class JsonWriter final : public RowSink
{
public:
    // `statusColumn`: diff's rows, which start with their status.
    JsonWriter(bool statusColumn, std::ostream& out);

    void Row(const CatalogueRow& row) override;
    void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old) override;
    std::string Finish() override;

private:
    void AppendMember(std::string_view key, std::string_view ansi);

    bool status_;
    TextOutput output_;
    std::string converted_; // the current value's UTF-8, where it needs converting
    bool firstRow_ = true;
};
