#include "ManPage.h"

#include <string_view>

#include "CommandHelp.h"
#include "CommandLine.h"
#include "ExitCodes.h"
#include "OptionTable.h"

namespace {

// Text as roff shows it as it stands: a backslash escaped, a hyphen a real
// minus (options are typed with it), and a line that would start with a
// control character kept text.
std::string Roff(std::string_view text)
{
    std::string out;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // groff knows no place to end a line in a run of Chinese characters:
        // a zero-width break point between each two of them gives it one.
        const bool wideEnds = static_cast<unsigned char>(c) >= 0x80 && i + 1 < text.size() &&
                              (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80;
        if (wideEnds && static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            out += c;
            out += "\\:";
            lineStart = false;
            continue;
        }
        if (lineStart && (c == '.' || c == '\''))
            out += "\\&";
        lineStart = c == '\n';
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

// Paragraphs parted by an empty line, each its own roff paragraph after the first.
std::string Paragraphs(std::string_view text, std::string_view between)
{
    std::string out;
    for (;;) {
        const std::size_t end = text.find("\n\n");
        out += Roff(text.substr(0, end)) + "\n";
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

    std::string page = ".TH VELKOR-CATALOGUE 1 \"\" \"" +
                       Roff(VersionText().substr(0, VersionText().size() - 1)) + "\" \"" +
                       std::string(pick("用户命令", "User Commands")) + "\"\n";
    // Chinese lines are not stretched to the margin: spaces are rare in them.
    if (chinese)
        page += ".ad l\n";
    page +=
        ".SH " + std::string(words.name) + "\nvelkor\\-catalogue \\- " + std::string(words.summary) + "\n";

    page += ".SH " + std::string(words.synopsis) + "\n.nf\n" + Roff(ExportSynopsis()) + "\n" +
            Roff(DiffSynopsis()) + "\n.fi\n";

    const CommandDescription description = ProgramDescription();
    page += ".SH " + std::string(words.description) + "\n";
    page += Paragraphs(pick(description.chinese, description.english), ".PP\n");
    for (const CommandOperand& operand : CommandOperands())
        page += ".TP\n.B " + Roff(operand.name) + "\n" +
                Paragraphs(pick(operand.chinese, operand.english), ".IP\n");

    page += ".SH " + std::string(words.options) + "\n";
    for (const CommandOption& option : CommandOptions()) {
        page += ".TP\n";
        if (!option.value.empty())
            page += ".BI \"" + Roff(option.name) + " \" \"" + Roff(option.value) + "\"";
        else if (!option.alias.empty())
            page += ".B \"" + Roff(option.name) + ", " + Roff(option.alias) + "\"";
        else
            page += ".B " + Roff(option.name);
        page += '\n';
        page += Paragraphs(pick(option.chinese, option.english), ".IP\n");
    }

    const CommandDescription diff = DiffDescription();
    page += ".SH " + std::string(words.diff) + "\n";
    page += Paragraphs(pick(diff.chinese, diff.english), ".PP\n");

    page += ".SH " + std::string(words.examples) + "\n";
    for (const CommandExample& example : CommandExamples())
        page += ".PP\n" + Roff(pick(example.chinese, example.english)) + "\n.IP\n.EX\n" +
                Roff(example.command) + "\n.EE\n";

    page += ".SH " + std::string(words.exitStatus) + "\n";
    for (const bool diffCodes : {false, true}) {
        page += ".PP\n" + std::string(diffCodes ? words.diffCodes : words.exportCodes) + "\n";
        for (const ExitCode& code : kExitCodes) {
            if (code.diff == diffCodes)
                page += ".TP\n.B " + std::to_string(code.code) + "\n" +
                        Roff(pick(code.chinese, code.english)) + "\n";
        }
    }

    page += ".SH " + std::string(words.addresses) + "\n.TP\n.B farm\n" +
            Roff(DefaultAddress(CatalogueKind::Farm)) + "\n.TP\n.B pasture\n" +
            Roff(DefaultAddress(CatalogueKind::Pasture)) + "\n";

    page += ".SH " + std::string(words.seeAlso) + "\n.BR VelkorHelp (1),\n.B 说明.txt\n\\- " +
            Roff(words.readme) + "\n";
    return page;
}
