#include "RowOutput.h"

#include <ostream>

#include "RowSteps.h"

RowOutput::RowOutput(const RowOptions& options, bool statusColumn, std::ostream& out)
    : options_(options), statusColumn_(statusColumn), out_(out)
{}

RowOutput::~RowOutput() = default;

void RowOutput::Begin()
{
    std::ostream* target = &out_;
    if (!options_.output.empty()) {
        // Only a workbook goes back over what it wrote.
        file_.emplace(options_.output, options_.format == OutputFormat::Xlsx);
        if (!file_->Failure().empty())
            return;
        target = &file_->Stream();
    }
    sink_ = MakeRowSink(options_.format, {options_.ids, options_.excel, statusColumn_}, *target);
}

void RowOutput::Row(const CatalogueRow& row)
{
    if (sink_)
        sink_->Row(row);
}

void RowOutput::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    if (sink_)
        sink_->DiffRow(status, row, old);
}

int RowOutput::Finish(std::ostream& err, int done, int failed)
{
    if (!file_) {
        const std::string failure = sink_->Finish();
        if (failure.empty())
            return done;
        err << kProgramPrefix << failure << '\n';
        return failed;
    }
    std::string failure = file_->Failure();
    if (failure.empty()) {
        failure = sink_->Finish();
        // The system's reason for a write that failed says more than the
        // writer's own words for it.
        if (!file_->Failure().empty())
            failure = file_->Failure();
        if (failure.empty())
            failure = file_->Commit();
    }
    // The writer first, which writes to the file; a file not committed is
    // discarded, the old one kept.
    sink_.reset();
    file_.reset();
    if (failure.empty())
        return done;
    err << kProgramPrefix << "cannot write " << options_.output << ": " << failure << '\n';
    return failed;
}
