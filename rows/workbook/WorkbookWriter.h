#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "CatalogueRow.h"
#include "RowSink.h"

// The rows as a spreadsheet workbook (.xlsx) of one sheet, written to a
// stream that can seek as they come (the sheet is compressed row by row into
// it): a bold, frozen header row of the columns' captions, then one
// row of cells for each catalogue row, converted from code page 936 to UTF-8.
// A numeric column's cell is a number where it is an integer that a
// spreadsheet holds exactly (IsWorkbookNumber), every other cell text as the
// catalogue holds it, never a formula. diff's workbook leads with the status
// column, and a changed row's cells that differ are filled and carry the old
// cell as a comment.
//
// Never throws: the first failure is kept, later calls do nothing, and
// Finish() reports it.
class WorkbookWriter final : public RowSink
{
public:
    // `withStatus` for diff's workbook; `out` outlives the writer.
    WorkbookWriter(std::ostream& out, bool withStatus);
    ~WorkbookWriter() override;
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void Row(const CatalogueRow& row) override;
    void DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old) override;
    std::string Finish() override;

private:
    struct Book;
    void WriteHeader();
    // The sheet's end and the parts that follow it.
    void WriteRest();
    void Fail(std::string failure);

    std::unique_ptr<Book> book_;
    bool status_;
    std::string failure_;
    unsigned row_ = 1; // the next row's number; the header is row 0
};

// True when a numeric column's cell goes into the workbook as a number: an
// optional minus and at most 15 digits without a leading zero (or "0"
// alone), which a spreadsheet's double holds and shows exactly as written.
bool IsWorkbookNumber(std::string_view cell);
