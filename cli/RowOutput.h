#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CatalogueRequests.h"
#include "OutputFile.h"
#include "RowSink.h"

// Where a command's rows go, the last of the steps export and diff share: the
// text formats to standard output or to --output's file, a workbook to its
// file, a file by OutputFile's rule. Nothing is opened before Begin(), so a
// run that fails before its first row leaves no file behind, and a source
// named as --output is read whole before it is written over. A file's
// failure reads "cannot write FILE: reason".
class RowOutput final
{
public:
    // `statusColumn`: diff's rows, which start with their status.
    RowOutput(const RowOptions& options, bool statusColumn, std::ostream& out);
    ~RowOutput();
    RowOutput(const RowOutput&) = delete;
    RowOutput& operator=(const RowOutput&) = delete;

    void Begin();
    void Row(const CatalogueRow& row);
    // An added or removed row as it stands, a changed one with its old row.
    void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old);

    // Everything written and flushed: `done`; otherwise the reason on `err`
    // and `failed`.
    int Finish(std::ostream& err, int done, int failed);

private:
    const RowOptions& options_;
    bool statusColumn_;
    std::ostream& out_;
    std::optional<OutputFile> file_; // before the writer, which writes to it
    std::unique_ptr<RowSink> sink_;
};
