#include "RowOutput.h"

#include <filesystem>
#include <ostream>

#include "LocalCatalogue.h"
#include "RowSteps.h"
#include "WorkbookWriter.h"

RowOutput::RowOutput(const RowOptions& options, bool statusColumn, std::ostream& out)
    : options_(options), statusColumn_(statusColumn), out_(out)
{}

RowOutput::~RowOutput() = default;

void RowOutput::Begin()
{
    if (options_.format == OutputFormat::Xlsx) {
        workbook_ = std::make_unique<WorkbookWriter>(options_.output, statusColumn_);
        return;
    }
    std::ostream* target = &out_;
    if (!options_.output.empty()) {
        file_.open(PathFromUtf8(options_.output), std::ios::binary | std::ios::trunc);
        target = &file_;
    }
    text_.emplace(options_.format, options_.ids, options_.excel, statusColumn_, *target);
    text_->Begin();
}

void RowOutput::Row(const CatalogueRow& row)
{
    if (workbook_)
        workbook_->Row(row);
    else
        text_->Row(row);
}

void RowOutput::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    if (workbook_)
        workbook_->DiffRow(status, row, old);
    else
        text_->DiffRow(status, row, old);
}

int RowOutput::Finish(std::ostream& err, int done, int failed)
{
    if (workbook_) {
        const std::string failure = workbook_->Finish();
        if (failure.empty())
            return done;
        err << kProgramPrefix << options_.output << ": " << failure << '\n';
        return failed;
    }
    text_->Finish();
    if (options_.output.empty()) {
        if (out_)
            return done;
        err << kProgramPrefix << "cannot write the output\n";
        return failed;
    }
    file_.close();
    if (file_)
        return done;
    err << kProgramPrefix << "cannot write " << options_.output << '\n';
    return failed;
}
