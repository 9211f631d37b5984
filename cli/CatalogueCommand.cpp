#include "CatalogueCommand.h"

#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AnsiText.h"
#include "CatalogueDiff.h"
#include "CatalogueInput.h"
#include "CatalogueWriter.h"
#include "CommandLine.h"
#include "RowFilter.h"
#include "SortKeys.h"

namespace {

constexpr std::string_view kProgram = "velkor-catalogue: ";

int Run(const CommandOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    if (options.diff)
        return RunCatalogueDiff(options, in, out, err);

    const std::string source = options.source.empty() ? DefaultAddress(options.kind) : options.source;
    const SourceText loaded = ReadCatalogueText(options.kind, source, in);
    if (!loaded.failure.empty()) {
        err << kProgram << loaded.failure << '\n';
        return kExitFailure;
    }
    const std::string_view text = loaded.Text();

    CatalogueWriter writer(options, out);
    if (!options.sortColumn) {
        // Rows go out as the reader finds them; nothing is kept.
        writer.Begin();
        ForEachCatalogueRow(options.kind, text, [&](const CatalogueRow& row) {
            if (MatchesAll(options.where, row))
                writer.Row(row);
        });
    } else {
        std::vector<CatalogueRow> rows;
        // Only the rows kept are sorted: a cell of a row left out cannot stop it.
        ForEachCatalogueRow(options.kind, text, [&](CatalogueRow&& row) {
            if (MatchesAll(options.where, row))
                rows.push_back(std::move(row));
        });
        std::vector<std::size_t> order;
        try {
            order = SortOrder(rows, *options.sortColumn, options.sortSign);
        } catch (const InvalidInteger& error) {
            // The window's error box adds the full stop; so does this line. The
            // cell is code page 936 text like the rest.
            err << AnsiToUtf8(error.what()) << ".\n";
            return kExitUnsortable;
        }
        writer.Begin();
        for (const std::size_t position : order)
            writer.Row(rows[position]);
    }
    writer.Finish();

    if (!out) {
        err << kProgram << "cannot write the output\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

} // namespace

int RunCatalogueCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                        std::ostream& err)
{
    try {
        const ParsedCommandLine parsed = ParseCommandLine(args);
        switch (parsed.outcome) {
        case ParsedCommandLine::Outcome::Help:
            out << HelpText();
            out.flush();
            return out ? kExitSuccess : kExitFailure;
        case ParsedCommandLine::Outcome::Usage:
            err << kProgram << parsed.problem << '\n' << UsageText();
            return kExitUsage;
        case ParsedCommandLine::Outcome::Run:
            break;
        }
        return Run(parsed.options, in, out, err);
    } catch (const std::exception& error) {
        // Out of memory on a huge catalogue, mostly.
        err << kProgram << error.what() << '\n';
        return kExitFailure;
    }
}
