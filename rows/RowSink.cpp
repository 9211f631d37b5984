#include "RowSink.h"

#include "CatalogueWriter.h"
#include "WorkbookWriter.h"

std::unique_ptr<RowSink> MakeRowSink(OutputFormat format, const WriterOptions& options, std::ostream& out)
{
    if (format == OutputFormat::Xlsx)
        return std::make_unique<WorkbookWriter>(out, options.statusColumn);
    return std::make_unique<CatalogueWriter>(format, options, out);
}
