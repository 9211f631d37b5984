/*
 * Parses the arguments, then prints the help, version or usage text itself or hands the request to
 * RunDiff or RunExport and returns their exit code. A std::exception from any of these steps
 * becomes a message on err and a failure code.
 */
#include "CatalogueCommand.h"

#include <exception>
#include <ostream>
#include <variant>

#include "CommandHelp.h"
#include "CommandLine.h"
#include "DiffCommand.h"
#include "ExportCommand.h"
#include "RowSteps.h"

namespace {

// Text about the command itself: a failure to print it is an output failure.
int Print(const std::string& text, std::ostream& out)
{
    out << text;
    // Flushed before the test, since a write error may show only when buffered text goes out.
    out.flush();
    return out ? kExitSuccess : kExitFailure;
}

} // namespace

int RunCatalogueCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                        std::ostream& err)
{
    // Outside the try so the handler can read it; an exception while parsing finds it still false
    // and gives kExitFailure, even for a diff.
    bool diff = false;
    try {
        const ParsedCommandLine parsed = ParseCommandLine(args);
        switch (parsed.outcome) {
        case ParsedCommandLine::Outcome::Help:
            return Print(HelpText(), out);
        case ParsedCommandLine::Outcome::Version:
            return Print(VersionText(), out);
        case ParsedCommandLine::Outcome::Usage:
            err << kProgramPrefix << parsed.problem << '\n' << UsageText();
            return kExitUsage;
        case ParsedCommandLine::Outcome::Run:
            break;
        }
        if (const DiffRequest* request = std::get_if<DiffRequest>(&parsed.request)) {
            diff = true;
            return RunDiff(*request, in, out, err);
        }
        return RunExport(std::get<ExportRequest>(parsed.request), in, out, err);
    } catch (const std::exception& error) {
        // Out of memory on a huge catalogue, mostly.
        err << kProgramPrefix << error.what() << '\n';
        return diff ? kDiffTrouble : kExitFailure;
    }
}
