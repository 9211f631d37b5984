#include "CommandHelp.h"

#include "CommandLine.h"
#include "ExitCodes.h"
#include "OptionTable.h"
#include "Utf8Bytes.h"

namespace {

constexpr std::string_view kProgramName = "velkor-catalogue";
constexpr std::size_t kWidth = 78;
constexpr std::size_t kIndent = 6;

// Punctuation that never starts a line.
bool ClosesLine(std::string_view character)
{
    static constexpr std::string_view kClosing[] = {"，", "。", "；", "：", "）", "、", "”", "！", "？"};
    for (const std::string_view closing : kClosing) {
        if (character == closing)
            return true;
    }
    return false;
}

std::size_t CharacterLength(std::string_view text, std::size_t at)
{
    const std::optional<Utf8Character> character = DecodeUtf8(text.substr(at));
    return character ? character->length : 1;
}

std::string WrappedParagraph(std::string_view text, std::size_t indent, std::size_t width)
{
    // Greedy: each unit on the line if it fits; `spaced` says whether a
    // space came before it.
    std::string result;
    std::string line;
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
        if (i == text.size())
            break;
        // A unit runs to a space, or to the point between two Chinese
        // characters where a line may end (not before closing punctuation).
        std::size_t end = i;
        std::size_t unitColumns = 0;
        while (end < text.size() && text[end] != ' ') {
            const bool wide = static_cast<unsigned char>(text[end]) >= 0x80;
            end += CharacterLength(text, end);
            unitColumns += wide ? 2 : 1;
            if (wide && end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80 &&
                !ClosesLine(text.substr(end, CharacterLength(text, end))))
                break;
        }
        const std::size_t gap = spaced && !line.empty() ? 1 : 0;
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

std::string OptionHeading(const CommandOption& option)
{
    std::string heading(option.name);
    if (!option.value.empty()) {
        heading += ' ';
        heading += option.value;
    }
    if (!option.alias.empty())
        heading += ", " + std::string(option.alias);
    return heading;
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
        const std::size_t end = text.find("\n\n");
        result += WrappedParagraph(text.substr(0, end), indent, width);
        if (end == std::string_view::npos)
            return result;
        text.remove_prefix(end + 2);
    }
}

std::string ExportSynopsis()
{
    std::string synopsis = std::string(kProgramName) + " farm|pasture [SOURCE]";
    for (const CommandOption& option : CommandOptions()) {
        if (!option.inSynopsis)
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
    return std::string(kProgramName) + " diff farm|pasture OLD NEW [the same options]";
}

std::string UsageText()
{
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
        help += "  " + std::string(operand.name) + "\n";
        AppendBilingual(help, operand.chinese, operand.english);
    }
    for (const CommandOption& option : CommandOptions()) {
        help += "  " + OptionHeading(option) + "\n";
        AppendBilingual(help, option.chinese, option.english);
    }

    help += "\n比较 / diff farm|pasture OLD NEW\n";
    const CommandDescription diff = DiffDescription();
    AppendBilingual(help, diff.chinese, diff.english);

    help += "\n示例 / Examples:\n";
    for (const CommandExample& example : CommandExamples()) {
        help += "  " + std::string(example.command) + "\n";
        help += Wrapped(std::string(example.chinese) + " " + std::string(example.english), kIndent, kWidth);
    }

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
    help += "  farm     " + DefaultAddress(CatalogueKind::Farm) + "\n";
    help += "  pasture  " + DefaultAddress(CatalogueKind::Pasture) + "\n";
    return help;
}

std::string VersionText()
{
    return std::string(kProgramName) + " " + VELKOR_VERSION + "\n";
}
