#include "CommandLine.h"

#include <utility>

#include "CatalogueSource.h"
#include "LocalCatalogue.h"
#include "OptionTable.h"
#include "VelkorConfig.h"

namespace {

ParsedCommandLine Problem(std::string problem)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Usage;
    parsed.problem = std::move(problem);
    return parsed;
}

// The option an argument names ("--sort", "--sort=price", "-h"), and where
// its value starts when the argument holds it.
const CommandOption* FindOption(std::string_view arg, std::size_t& equals)
{
    equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    for (const CommandOption& option : CommandOptions()) {
        if (name == option.name || (!option.alias.empty() && name == option.alias)) {
            // A switch takes no value.
            if (option.value.empty() && equals != std::string_view::npos)
                return nullptr;
            return &option;
        }
    }
    return nullptr;
}

// A source that is an address goes out as the window sends its address box;
// a file address is read here, never sent.
std::string SourceProblem(const std::string& source)
{
    return IsAddress(source) && !FileUrlPath(source) ? AddressProblem(source) : std::string();
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    OptionSettings settings;
    std::vector<std::string> positional;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-" alone is a source, standard input; "--" ends the options, so that
        // a file whose name starts with "-" can be read.
        if (optionsEnded || arg == "-" || arg.empty() || arg.front() != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::size_t equals = 0;
        const CommandOption* option = FindOption(arg, equals);
        if (option == nullptr)
            return Problem("unknown option '" + arg + "'");
        // A value comes after "=" or as the next argument.
        std::string value;
        if (!option->value.empty()) {
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return Problem(std::string(option->name) + " needs a value");
        }
        std::string problem = option->apply(value, settings);
        if (!problem.empty())
            return Problem(std::move(problem));
        if (settings.help || settings.version) {
            ParsedCommandLine parsed;
            parsed.outcome =
                settings.help ? ParsedCommandLine::Outcome::Help : ParsedCommandLine::Outcome::Version;
            return parsed;
        }
    }

    // diff KIND OLD NEW: the same checks on the kind, then two sources.
    const bool diff = !positional.empty() && positional[0] == "diff";
    std::vector<std::string> sources;
    if (diff) {
        positional.erase(positional.begin());
        if (positional.size() < 3)
            return Problem("diff needs farm or pasture, OLD and NEW");
        if (positional.size() > 3)
            return Problem("diff compares two sources, '" + positional[3] + "' is one too many");
        if (positional[1].empty() || positional[2].empty())
            return Problem("OLD or NEW is empty");
        if (positional[1] == "-" && positional[2] == "-")
            return Problem("OLD and NEW cannot both be standard input");
        sources.assign(positional.begin() + 1, positional.end());
        positional.resize(1);
    }

    if (positional.empty())
        return Problem("farm or pasture is missing");
    RowOptions& rows = settings.rows;
    if (positional[0] == "farm")
        rows.kind = CatalogueKind::Farm;
    else if (positional[0] == "pasture")
        rows.kind = CatalogueKind::Pasture;
    else
        return Problem("'" + positional[0] + "' is neither farm nor pasture");
    if (positional.size() > 2)
        return Problem("one SOURCE at most, '" + positional[2] + "' is one too many");
    if (positional.size() == 2) {
        if (positional[1].empty())
            return Problem("SOURCE is empty");
        sources.push_back(positional[1]);
    }
    for (const std::string& source : sources) {
        std::string problem = SourceProblem(source);
        if (!problem.empty())
            return Problem(std::move(problem));
    }
    // A byte-order mark would make the JSON text or the ID string invalid for
    // the scripts that read them.
    if (rows.excel && rows.ids)
        return Problem("--excel marks a table for spreadsheets, and --ids prints an ID string: not both");
    if (rows.excel && (rows.format == OutputFormat::Json || rows.format == OutputFormat::Xlsx))
        return Problem("--excel goes with the tsv and csv formats only");
    // A workbook is a file of its own, never text for a console or a pipe.
    if (rows.format == OutputFormat::Xlsx && rows.ids)
        return Problem("--ids prints an ID string, and --format xlsx writes a workbook: not both");
    if (rows.format == OutputFormat::Xlsx && rows.output.empty())
        return Problem("--format xlsx writes a workbook to a file: name it with --output FILE");

    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Run;
    if (diff)
        parsed.request = DiffRequest{std::move(settings.rows), std::move(sources[0]), std::move(sources[1])};
    else
        parsed.request =
            ExportRequest{std::move(settings.rows), sources.empty() ? std::string() : sources[0]};
    return parsed;
}

std::string DefaultAddress(CatalogueKind kind)
{
    return kind == CatalogueKind::Farm ? VELKOR_FARM_ADDRESS : VELKOR_PASTURE_ADDRESS;
}
