#include "RowOutput.h"

#include <ostream>

#include "LocalCatalogue.h"
#include "RowSteps.h"

RowOutput::RowOutput(const RowOptions& options, bool statusColumn, std::ostream& out)
    : options_(options), statusColumn_(statusColumn), out_(out)
{}

RowOutput::~RowOutput() = default;

void RowOutput::Begin()
{
    std::ostream* target = &out_;
    if (!options_.output.empty()) {
        file_.open(PathFromUtf8(options_.output), std::ios::binary | std::ios::trunc);
        target = &file_;
    }
    sink_ = MakeRowSink(options_.format, {options_.ids, options_.excel, statusColumn_}, *target);
}

void RowOutput::Row(const CatalogueRow& row)
{
    sink_->Row(row);
}

void RowOutput::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    sink_->DiffRow(status, row, old);
}

int RowOutput::Finish(std::ostream& err, int done, int failed)
{
    const std::string failure = sink_->Finish();
    if (options_.output.empty()) {
        if (failure.empty())
            return done;
        err << kProgramPrefix << failure << '\n';
        return failed;
    }
    file_.close();
    if (failure.empty() && file_)
        return done;
    err << kProgramPrefix << "cannot write " << options_.output << '\n';
    return failed;
}
