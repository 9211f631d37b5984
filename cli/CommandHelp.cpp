/*
 * Builds the texts the command prints about itself, each returned as a new string with nothing
 * kept between calls. The usage and help texts begin with synopses put together from the command
 * forms and the option table. The help then walks the operand, option, example, exit-code and kind
 * tables in turn, passing their descriptions through a word wrapper that knows Chinese text.
 * Headings and synopses bypass the wrapper, so a long one stays on a single line.
 */
#include "CommandHelp.h"

#include <algorithm>

#include "ExitCodes.h"
#include "Utf8Bytes.h"

namespace {

constexpr std::string_view kProgramName = "velkor-catalogue";
// Columns of a whole line, indent included: a description indented by 6 has 72 left for its text.
constexpr std::size_t kWidth = 78;
constexpr std::size_t kIndent = 6;

// Punctuation that never starts a line.
bool ClosesLine(std::string_view character)
{
    // Each entry is one whole UTF-8 character of several bytes, so the caller must pass exactly
    // one character, not a byte or the rest of the text.
    static constexpr std::string_view kClosing[] = {"，", "。", "；", "：", "）", "、", "”", "！", "？"};
    for (const std::string_view closing : kClosing) {
        if (character == closing)
            return true;
    }
    return false;
}

std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    // A byte that does not decode counts as a character of length 1, so the wrapping loop always
    // moves forward, even on malformed text.
    const std::optional<Utf8Character> character = DecodeUtf8(text.substr(at));
    return character ? character->length : 1;
}

std::string WrappedParagraph(std::string_view text, std::size_t indent, std::size_t width)
{
    // Greedy: each unit on the line if it fits; `spaced` says whether a
    // space came before it.
    std::string result;
    std::string line;
    // Display columns of `line`, without the indent; bytes would not do, since a Chinese character
    // takes three bytes but two columns.
    std::size_t columns = 0;
    const auto flush = [&] {
        result.append(indent, ' ');
        result += line;
        result += '\n';
        line.clear();
        columns = 0;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        bool spaced = false;
        while (i < text.size() && text[i] == ' ') {
            spaced = true;
            ++i;
        }
        // Spaces at the end of the paragraph are dropped here; without this check an empty unit
        // would follow.
        if (i == text.size())
            break;
        // A unit runs to a space, or to the point between two Chinese
        // characters where a line may end (not before closing punctuation).
        std::size_t end = i;
        std::size_t unitColumns = 0;
        while (end < text.size() && text[end] != ' ') {
            // Judged by the lead byte alone: anything outside ASCII counts as two columns.
            const bool wide = static_cast<unsigned char>(text[end]) >= 0x80;
            end += CharacterLength(text, end);
            unitColumns += wide ? 2 : 1;
            // Both neighbours must be outside ASCII, so Latin text sticks to the Chinese around
            // it: "输出JSON格式" splits into "输", "出JSON格" and "式", of 2, 8 and 2 columns.
            if (wide && end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80 &&
                !ClosesLine(text.substr(end, CharacterLength(text, end))))
                break;
        }
        // A run of spaces shrinks to one, and to none at the start of a line.
        const std::size_t gap = spaced && !line.empty() ? 1 : 0;
        // A unit too wide for any line still goes out whole, on a line of its own that overruns
        // `width`. When the line breaks here, the space before the unit is dropped with it.
        if (!line.empty() && indent + columns + gap + unitColumns > width) {
            flush();
        } else if (gap != 0) {
            line += ' ';
            ++columns;
        }
        line.append(text.substr(i, end - i));
        columns += unitColumns;
        i = end;
    }
    if (!line.empty())
        flush();
    return result;
}

void AppendBilingual(std::string& help, std::string_view chinese, std::string_view english)
{
    help += Wrapped(chinese, kIndent, kWidth);
    help += Wrapped(english, kIndent, kWidth);
}

} // namespace

std::string Wrapped(std::string_view text, std::size_t indent, std::size_t width)
{
    std::string result;
    for (;;) {
        // At the last paragraph `end` is npos, and substr then takes all that is left. Paragraphs
        // come out with no empty line between them, and an empty one adds nothing.
        const std::size_t end = text.find("\n\n");
        result += WrappedParagraph(text.substr(0, end), indent, width);
        if (end == std::string_view::npos)
            return result;
        text.remove_prefix(end + 2);
    }
}

std::string OptionHeading(const CommandOption& option, const HeadingStyle* style)
{
    // Only the option's names and its value are styled; the space and the comma between them stay
    // plain.
    const auto literal = [style](std::string_view text) {
        return style != nullptr ? style->literal(text) : std::string(text);
    };
    std::string heading = literal(option.name);
    if (!option.value.empty()) {
        heading += ' ';
        heading += style != nullptr ? style->value(option.value) : std::string(option.value);
    }
    if (!option.alias.empty()) {
        heading += ", ";
        heading += literal(option.alias);
    }
    return heading;
}

std::string FormOperands(const CommandForm& form)
{
    // The word brings its own trailing space, so a form without one starts directly with the
    // kinds.
    std::string operands = form.word.empty() ? std::string() : std::string(form.word) + " ";
    operands += KindWords("|");
    for (const std::string_view source : form.sources) {
        operands += form.sourcesOptional ? " [" : " ";
        operands += source;
        operands += form.sourcesOptional ? "]" : "";
    }
    return operands;
}

std::string OperandHeading(const CommandOperand& operand)
{
    // An operand with an empty name stands for the kind, and its heading is made from the kind
    // names.
    return operand.name.empty() ? KindWords(" | ") : std::string(operand.name);
}

std::string ExportSynopsis()
{
    std::string synopsis = std::string(kProgramName) + " " + FormOperands(ExportForm());
    for (const CommandOption& option : CommandOptions()) {
        if (option.synopsis != SynopsisPlace::Listed)
            continue;
        synopsis += " [";
        synopsis += option.name;
        if (!option.value.empty()) {
            synopsis += ' ';
            synopsis += option.value;
        }
        synopsis += option.repeatable ? "]..." : "]";
    }
    return synopsis;
}

std::string DiffSynopsis()
{
    // The options here are the form's own text, not gathered from the option table as the export
    // synopsis does.
    return std::string(kProgramName) + " " + FormOperands(DiffForm()) + " " + std::string(DiffForm().options);
}

std::string AloneSynopsis()
{
    std::string synopsis(kProgramName);
    // The first option follows the program name after a space; later ones are parted by a bar.
    const char* between = " ";
    for (const CommandOption& option : CommandOptions()) {
        if (option.synopsis == SynopsisPlace::Alone) {
            synopsis += between;
            synopsis += option.name;
            between = " | ";
        }
    }
    return synopsis;
}

std::string UsageText()
{
    // The 14 spaces put the second synopsis under the first: the lead "用法 / Usage: " takes 4 + 3 +
    // 6 + 1 columns.
    return "用法 / Usage: " + ExportSynopsis() + "\n              " + DiffSynopsis() +
           "\n详见 / See: velkor-catalogue --help\n";
}

std::string HelpText()
{
    std::string help = "用法 / Usage:\n  " + ExportSynopsis() + "\n  " + DiffSynopsis() + "\n\n";
    const CommandDescription description = ProgramDescription();
    help += Wrapped(description.chinese, 0, kWidth);
    help += Wrapped(description.english, 0, kWidth);
    help += '\n';
    for (const CommandOperand& operand : CommandOperands()) {
        help += "  " + OperandHeading(operand) + "\n";
        AppendBilingual(help, operand.chinese, operand.english);
    }
    for (const CommandOption& option : CommandOptions()) {
        help += "  " + OptionHeading(option) + "\n";
        AppendBilingual(help, option.chinese, option.english);
    }

    help += "\n比较 / " + FormOperands(DiffForm()) + "\n";
    const CommandDescription diff = DiffDescription();
    AppendBilingual(help, diff.chinese, diff.english);

    help += "\n示例 / Examples:\n";
    for (const CommandExample& example : CommandExamples()) {
        help += "  " + std::string(example.command) + "\n";
        // Both languages are joined into one paragraph here, while AppendBilingual starts the
        // English on a new line.
        help += Wrapped(std::string(example.chinese) + " " + std::string(example.english), kIndent, kWidth);
    }

    // Two passes over the one table, so that an export's codes come first and diff's after, each
    // group in table order.
    for (const bool diffCodes : {false, true}) {
        help += diffCodes ? "\ndiff 的退出码 / Exit codes of diff:\n" : "\n退出码 / Exit codes:\n";
        for (const ExitCode& code : kExitCodes) {
            if (code.diff != diffCodes)
                continue;
            help += "  " + std::to_string(code.code) + "\n";
            AppendBilingual(help, code.chinese, code.english);
        }
    }

    help += "\n内置地址 / Built-in addresses:\n";
    std::size_t longest = 0;
    for (const KindName& kind : KindNames())
        longest = std::max(longest, kind.name.size());
    for (const KindName& kind : KindNames()) {
        // Pads names to a common column, two spaces past the longest: "farm" beside "pasture" gets
        // 7 - 4 + 2 = 5 spaces.
        help += "  " + std::string(kind.name) + std::string(longest - kind.name.size() + 2, ' ') +
                DefaultAddress(kind.kind) + "\n";
    }
    return help;
}

std::string VersionText()
{
    return std::string(kProgramName) + " " + VELKOR_VERSION + "\n";
}
