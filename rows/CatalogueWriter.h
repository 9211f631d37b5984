#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "OutputFormat.h"
#include "RowSink.h"

// Writes rows to the output as they come, in the chosen format, converted from
// code page 936 to UTF-8. The output is gathered in a buffer of its own and
// handed to the stream in large pieces.
class CatalogueWriter final : public RowSink
{
public:
    // `statusColumn`: diff's rows, which start with their status.
    CatalogueWriter(OutputFormat format, const WriterOptions& options, std::ostream& out);
    ~CatalogueWriter() override;
    CatalogueWriter(const CatalogueWriter&) = delete;
    CatalogueWriter& operator=(const CatalogueWriter&) = delete;

    void Row(const CatalogueRow& row) override;
    // With ids, the ID alone (the caller gives diff's added rows only).
    void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old) override;
    std::string Finish() override;

private:
    void Begin();
    void WriteRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old);
    void AppendCatalogueCell(std::string_view ansi);
    void AppendCell(std::string_view utf8);
    void Drain();

    OutputFormat format_;
    bool ids_;
    bool excel_;
    bool status_; // diff's leading status column
    std::ostream& out_;
    std::string buffer_;
    std::string idString_; // --ids: code page 936, converted once at the end
    bool firstRow_ = true;
};
