#include "RowSteps.h"

#include <ostream>
#include <utility>

#include "AnsiText.h"

std::optional<SourceText> ReadSourceStep(const RowOptions& options, const std::string& source,
                                         std::istream& in, std::ostream& err)
{
    SourceText loaded = ReadCatalogueText(options.kind, source, in, options.maxSize);
    if (!loaded.failure.empty()) {
        err << kProgramPrefix << loaded.failure << '\n';
        return std::nullopt;
    }
    return loaded;
}

std::optional<std::vector<std::size_t>> SortStep(const std::vector<CatalogueRow>& rows,
                                                 const RowOptions& options, NonIntegerCells nonIntegers,
                                                 std::ostream& err)
{
    try {
        return SortOrder(rows, *options.sortColumn, options.sortSign, nonIntegers);
    } catch (const InvalidInteger& error) {
        // The window's error box adds the full stop; so does this line. The
        // cell is code page 936 text like the rest.
        err << AnsiToUtf8(error.what()) << ".\n";
        return std::nullopt;
    }
}
