#include "ManPage.h"

#include <string_view>

#include "CommandHelp.h"
#include "ExitCodes.h"

namespace {

// Filled text's input lines end at a space once this long, and anywhere a
// character starts a little later, so that lint finds none over 80 bytes as
// it counts them: a character beyond ASCII as its escape, \[uXXXX].
constexpr std::size_t kRoffLine = 60;
constexpr std::size_t kRoffLineAtMost = 66;

std::size_t LintBytes(unsigned char lead)
{
    return lead < 0x80 ? 1 : (lead >= 0xF0 ? 9 : 8);
}

// Text as roff shows it as it stands: a backslash escaped, a hyphen a real
// minus (options are typed with it), and a line that would start with a
// control character kept text. Filled text has its lines ended at a space,
// or where no space comes, before a character with `\c`, which joins the
// next line on without one.
std::string Roff(std::string_view text, bool filled = false)
{
    std::string out;
    std::size_t line = 0;
    bool lineStart = true;
    const auto put = [&](std::string_view piece, std::size_t bytes) {
        out += piece;
        line += bytes;
    };
    const auto endLine = [&](std::string_view ending) {
        out += ending;
        line = 0;
        lineStart = true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // A space that starts a line would break the filled text there.
        if (filled && c == ' ' && line >= kRoffLine && i + 1 < text.size() && text[i + 1] != ' ') {
            endLine("\n");
            continue;
        }
        if (filled && line >= kRoffLineAtMost && (byte & 0xC0) != 0x80 && c != ' ')
            endLine("\\c\n");
        if (c == '\n') {
            endLine("\n");
            continue;
        }
        if (lineStart && (c == '.' || c == '\''))
            put("\\&", 2);
        lineStart = false;
        if (c == '\\')
            put("\\e", 2);
        else if (c == '-')
            put("\\-", 2);
        else
            put(std::string_view(&c, 1), (byte & 0xC0) == 0x80 ? 0 : LintBytes(byte));
        // groff knows no place to end a line in a run of Chinese characters:
        // a zero-width break point between each two of them gives it one.
        const bool wideEnds =
            byte >= 0x80 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80;
        if (wideEnds && static_cast<unsigned char>(text[i + 1]) >= 0x80)
            put("\\:", 2);
    }
    return out;
}

// An option's heading on the page: what is typed in bold, the value's name
// in italics.
std::string Bold(std::string_view text)
{
    return "\\fB" + Roff(text) + "\\fR";
}

std::string Italic(std::string_view text)
{
    return "\\fI" + Roff(text) + "\\fR";
}

constexpr HeadingStyle kHeadingStyle{Bold, Italic};

// Paragraphs parted by an empty line, each its own roff paragraph after the first.
std::string Paragraphs(std::string_view text, std::string_view between)
{
    std::string out;
    for (;;) {
        const std::size_t end = text.find("\n\n");
        out += Roff(text.substr(0, end), true) + "\n";
        if (end == std::string_view::npos)
            return out;
        out += between;
        text.remove_prefix(end + 2);
    }
}

struct Words
{
    std::string_view name, synopsis, description, options, diff, examples, exitStatus, addresses, seeAlso,
        exportCodes, diffCodes, summary, readme;
};

constexpr Words kEnglish{
    "NAME",
    "SYNOPSIS",
    "DESCRIPTION",
    "OPTIONS",
    "DIFF",
    "EXAMPLES",
    "EXIT STATUS",
    "BUILT-IN ADDRESSES",
    "SEE ALSO",
    "An export:",
    "diff:",
    "the farm and pasture decoration catalogues' rows for scripts and spreadsheets",
    "the players' read-me in Chinese, in /usr/share/doc/velkor-help/ on Debian and beside "
    "the program in the Windows zip."};

constexpr Words kChinese{"名称",
                         "概要",
                         "描述",
                         "选项",
                         "比较",
                         "示例",
                         "退出状态",
                         "内置地址",
                         "参见",
                         "导出：",
                         "diff：",
                         "输出农场和牧场装饰目录的各行，供脚本和电子表格使用",
                         "玩家说明，Debian 上在 /usr/share/doc/velkor-help/，Windows 压缩包中在程序旁边。"};

} // namespace

std::string ManPage(ManPageLanguage language)
{
    const bool chinese = language == ManPageLanguage::Chinese;
    const Words& words = chinese ? kChinese : kEnglish;
    const auto pick = [chinese](std::string_view zh, std::string_view en) { return chinese ? zh : en; };

    std::string page = ".TH VELKOR-CATALOGUE 1 " VELKOR_RELEASE_DATE " \"" +
                       Roff(VersionText().substr(0, VersionText().size() - 1)) + "\" \"" +
                       std::string(pick("用户命令", "User Commands")) + "\"\n";
    // Chinese lines are not stretched to the margin: spaces are rare in them.
    if (chinese)
        page += ".ad l\n";
    page += ".SH " + std::string(words.name) + "\n" +
            Roff("velkor-catalogue - " + std::string(words.summary), true) + "\n";

    page += ".SH " + std::string(words.synopsis) + "\n.nf\n" + Roff(ExportSynopsis()) + "\n" +
            Roff(DiffSynopsis()) + "\n" + Roff(AloneSynopsis()) + "\n.fi\n";

    const CommandDescription description = ProgramDescription();
    page += ".SH " + std::string(words.description) + "\n";
    page += Paragraphs(pick(description.chinese, description.english), ".PP\n");
    for (const CommandOperand& operand : CommandOperands())
        page += ".TP\n.B " + Roff(OperandHeading(operand)) + "\n" +
                Paragraphs(pick(operand.chinese, operand.english), ".IP\n");

    page += ".SH " + std::string(words.options) + "\n";
    for (const CommandOption& option : CommandOptions()) {
        page += ".TP\n" + OptionHeading(option, &kHeadingStyle) + "\n";
        page += Paragraphs(pick(option.chinese, option.english), ".IP\n");
    }

    const CommandDescription diff = DiffDescription();
    page += ".SH " + std::string(words.diff) + "\n";
    page += Paragraphs(pick(diff.chinese, diff.english), ".PP\n");

    page += ".SH " + std::string(words.examples) + "\n";
    // A section starts a paragraph of itself: none is asked for right after it.
    const char* paragraph = "";
    for (const CommandExample& example : CommandExamples()) {
        page += paragraph + Roff(pick(example.chinese, example.english), true) + "\n.IP\n.EX\n" +
                Roff(example.command) + "\n.EE\n";
        paragraph = ".PP\n";
    }

    page += ".SH " + std::string(words.exitStatus) + "\n";
    for (const bool diffCodes : {false, true}) {
        page += std::string(diffCodes ? ".PP\n" : "") +
                std::string(diffCodes ? words.diffCodes : words.exportCodes) + "\n";
        for (const ExitCode& code : kExitCodes) {
            if (code.diff == diffCodes)
                page += ".TP\n.B " + std::to_string(code.code) + "\n" +
                        Roff(pick(code.chinese, code.english), true) + "\n";
        }
    }

    page += ".SH " + std::string(words.addresses) + "\n";
    for (const KindName& kind : KindNames())
        page += ".TP\n.B " + Roff(kind.name) + "\n" + Roff(DefaultAddress(kind.kind)) + "\n";

    page += ".SH " + std::string(words.seeAlso) + "\n.BR VelkorHelp (1),\n.B 说明.txt\n\\- " +
            Roff(words.readme, true) + "\n";
    return page;
}
