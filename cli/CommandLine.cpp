#include "CommandLine.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "CatalogueSource.h"
#include "LocalCatalogue.h"
#include "OptionTable.h"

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

std::optional<CatalogueKind> FindKind(std::string_view word)
{
    for (const KindName& kind : KindNames()) {
        if (word == kind.name)
            return kind.kind;
    }
    return std::nullopt;
}

// "A, B and C": `names` parted by `between`, the last two by `last`.
std::string Listed(std::span<const std::string_view> names, std::string_view between, std::string_view last)
{
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        listed += i == 0 ? "" : (i + 1 == names.size() ? last : between);
        listed += names[i];
    }
    return listed;
}

// What a form needs and the command line lacks: "farm or pasture is
// missing", "diff needs farm or pasture, OLD and NEW".
std::string MissingOperands(const CommandForm& form)
{
    const std::string kinds = KindWords(" or ");
    std::vector<std::string_view> needed{kinds};
    if (!form.sourcesOptional)
        needed.insert(needed.end(), form.sources.begin(), form.sources.end());
    const std::string listed = Listed(needed, ", ", " and ");
    return form.word.empty() ? listed + " is missing" : std::string(form.word) + " needs " + listed;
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

    // The form's word, a kind, then the form's sources, counted by its row of
    // the operand table.
    const CommandForm& form =
        !positional.empty() && positional[0] == DiffForm().word ? DiffForm() : ExportForm();
    if (!form.word.empty())
        positional.erase(positional.begin());
    const std::size_t required = 1 + (form.sourcesOptional ? 0 : form.sources.size());
    if (positional.size() < required)
        return Problem(MissingOperands(form));
    if (positional.size() > 1 + form.sources.size())
        return Problem(std::string(form.tooMany) + ", '" + positional[1 + form.sources.size()] +
                       "' is one too many");
    RowOptions& rows = settings.rows;
    const std::optional<CatalogueKind> kind = FindKind(positional[0]);
    if (!kind)
        return Problem("'" + positional[0] + "' is neither " + KindWords(" nor "));
    rows.kind = *kind;
    std::vector<std::string> sources(positional.begin() + 1, positional.end());
    if (std::ranges::any_of(sources, [](const std::string& source) { return source.empty(); }))
        return Problem(Listed(form.sources, " or ", " or ") + " is empty");
    if (std::ranges::count(sources, "-") > 1)
        return Problem(Listed(form.sources, " and ", " and ") + " cannot both be standard input");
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
    if (&form == &DiffForm())
        parsed.request = DiffRequest{std::move(settings.rows), std::move(sources[0]), std::move(sources[1])};
    else
        parsed.request =
            ExportRequest{std::move(settings.rows), sources.empty() ? std::string() : sources[0]};
    return parsed;
}
