#include "CommandLine.h"

#include <utility>

#include "CatalogueColumns.h"
#include "VelkorConfig.h"

namespace {

constexpr std::string_view kSynopsis = "velkor-catalogue farm|pasture [SOURCE] [--where CONDITION]... "
                                       "[--sort COLUMN[:desc]] [--format tsv|csv|json] [--ids] [--excel]\n";
constexpr std::string_view kDiffSynopsis = "velkor-catalogue diff farm|pasture OLD NEW [the same options]\n";

ParsedCommandLine Problem(std::string problem)
{
    ParsedCommandLine parsed;
    parsed.outcome = ParsedCommandLine::Outcome::Usage;
    parsed.problem = std::move(problem);
    return parsed;
}

// "price", "价格:desc", "exp:asc".
bool ParseSort(std::string_view argument, CommandOptions& options)
{
    int sign = 1;
    const std::size_t colon = argument.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view direction = argument.substr(colon + 1);
        if (direction == "desc")
            sign = -1;
        else if (direction != "asc")
            return false;
        argument = argument.substr(0, colon);
    }
    const std::optional<CatalogueRow::Column> column = FindColumn(argument);
    if (!column)
        return false;
    options.sortColumn = column;
    options.sortSign = sign;
    return true;
}

bool ParseFormat(std::string_view name, CommandOptions& options)
{
    if (name == "tsv")
        options.format = OutputFormat::Tsv;
    else if (name == "csv")
        options.format = OutputFormat::Csv;
    else if (name == "json")
        options.format = OutputFormat::Json;
    else
        return false;
    return true;
}

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    ParsedCommandLine parsed;
    CommandOptions& options = parsed.options;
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
        if (arg == "--help" || arg == "-h") {
            parsed.outcome = ParsedCommandLine::Outcome::Help;
            return parsed;
        }
        if (arg == "--ids") {
            options.ids = true;
            continue;
        }
        if (arg == "--excel") {
            options.excel = true;
            continue;
        }

        // The two options with a value take it as the next argument or after "=".
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name != "--sort" && name != "--format" && name != "--where")
            return Problem("unknown option '" + arg + "'");
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return Problem(name + " needs a value");
        }
        if (name == "--sort" && !ParseSort(value, options))
            return Problem("--sort: no column '" + value +
                           "' (id, suit, type, name, price, exp, days or a header caption, then :desc)");
        if (name == "--format" && !ParseFormat(value, options))
            return Problem("--format: '" + value + "' is none of tsv, csv, json");
        if (name == "--where") {
            ParsedCondition condition = ParseCondition(value);
            if (!condition.problem.empty())
                return Problem(std::move(condition.problem));
            options.where.push_back(std::move(condition.condition));
        }
    }

    // diff KIND OLD NEW: the same checks on the kind, then two sources.
    if (!positional.empty() && positional[0] == "diff") {
        positional.erase(positional.begin());
        options.diff = true;
        if (positional.size() < 3)
            return Problem("diff needs farm or pasture, OLD and NEW");
        if (positional.size() > 3)
            return Problem("diff compares two sources, '" + positional[3] + "' is one too many");
        if (positional[1].empty() || positional[2].empty())
            return Problem("OLD or NEW is empty");
        if (positional[1] == "-" && positional[2] == "-")
            return Problem("OLD and NEW cannot both be standard input");
        options.oldSource = positional[1];
        options.newSource = positional[2];
        positional.resize(1);
    }

    if (positional.empty())
        return Problem("farm or pasture is missing");
    if (positional[0] == "farm")
        options.kind = CatalogueKind::Farm;
    else if (positional[0] == "pasture")
        options.kind = CatalogueKind::Pasture;
    else
        return Problem("'" + positional[0] + "' is neither farm nor pasture");
    if (positional.size() > 2)
        return Problem("one SOURCE at most, '" + positional[2] + "' is one too many");
    if (positional.size() == 2) {
        if (positional[1].empty())
            return Problem("SOURCE is empty");
        options.source = positional[1];
    }
    // A byte-order mark would make the JSON text or the ID string invalid for
    // the scripts that read them.
    if (options.excel && (options.ids || options.format == OutputFormat::Json))
        return Problem("--excel goes with the tsv and csv formats only");

    parsed.outcome = ParsedCommandLine::Outcome::Run;
    return parsed;
}

std::string UsageText()
{
    return "用法 / Usage: " + std::string(kSynopsis) + "              " + std::string(kDiffSynopsis) +
           "详见 / See: velkor-catalogue --help\n";
}

std::string HelpText()
{
    std::string help = "用法 / Usage:\n  " + std::string(kSynopsis) + "  " + std::string(kDiffSynopsis);
    help += R"(
读取农场或牧场的装饰目录，输出窗口列表中的各行（UTF-8）。
Reads the farm or pasture decoration catalogue and prints the rows the window
would list, in catalogue order, as UTF-8.

  farm | pasture
      农场目录（UTF-8 文本）或牧场目录。
      The farm catalogue (a UTF-8 text) or the pasture catalogue.
  SOURCE
      http:// 地址、文件路径，或 - 表示标准输入。省略时使用内置地址。
      An http:// address, a file path, or - for standard input. Without it,
      the built-in address of the catalogue (below).
  --where CONDITION
      只保留符合条件的行；可多次给出，须全部符合。条件写作 列 运算符 值，
      运算符为 = != < <= > >= ~（包含），例如 'price>=5000'、类型=背景、
      'name~江南'。列名与 --sort 相同。数字列（ID号 价格 经验 有效期(天)）
      按列表排序的规则比较，不是整数的单元格（如 -）不符合任何数值比较；文字按字符
      比较（英文字母不分大小写），~ 不会匹配到半个汉字。条件写错时退出码 64。
      Keeps the rows that match; given more than once, all must match. A
      condition is COLUMN OPERATOR VALUE with = != < <= > >= or ~ (contains),
      columns named as for --sort. Numeric columns (id price exp days) compare
      as the list sorts them, and a cell that is not an integer (such as -)
      matches no numeric comparison; text compares character by character (ASCII letters
      without regard to case), and ~ never matches half a Chinese character.
  --sort COLUMN[:desc]
      按列排序，与窗口点击列标题相同；默认升序，加 :desc 为降序。
      COLUMN 为列标题（ID号 套装系列 类型 单品名称 价格 经验 有效期(天)）
      或英文名（id suit type name price exp days）。
      Sorts as a click on the window's column header does; ascending unless
      :desc. COLUMN is a header caption or an English name (as above).
  --format tsv|csv|json
      tsv（默认）：首行为七个列标题，每行一项，以制表符分隔；单元格中的
      制表符、换行和反斜杠写作 \t、\n、\r 和 \\。
      csv：按 RFC 4180 加引号，首行为列标题。
      json：对象数组，键为 id suit type name price exp days，值均为文本。
      tsv (default): a header line with the seven captions, then one line per
      row, cells separated by tabs; a tab, line break or backslash inside a
      cell is written as \t, \n, \r or \\.
      csv: RFC 4180 quoting, the captions as the header line.
      json: an array of objects with the keys id suit type name price exp
      days; every value is text.
  --ids
      只输出以逗号连接的 ID 串，与窗口“组合选中项的ID串到下框”相同（全部行）。
      Prints only the comma-joined ID string the window's combine command
      gives, for all rows in the chosen order.
  --excel
      以字节序标记（BOM）开头，供电子表格程序正确显示中文；以 = + - @ 开头
      且不是数字的单元格前加 '，不会被当作公式。仅用于 tsv 和 csv。
      Starts the output with a byte-order mark so that spreadsheet programs
      read the Chinese text correctly, and puts ' before a cell that starts
      with = + - @ and is not a number, so that it is never run as a formula.
      With tsv and csv only.
  --help, -h
      显示本说明。 Shows this help.

比较 / diff farm|pasture OLD NEW
      按 ID 比较两个同类目录（各为文件、http:// 地址或 -），输出新增
      (added)、删除 (removed) 和改变 (changed) 的行，首列为状态；改变的
      单元格写作 旧值→新值（json 中新值在原键下，旧值在 "old" 中）。默认按
      ID 数值排序（不是整数的 ID 排在最后），--sort 可改。--where 保留符合
      条件的行：改变的行只要旧行或新行符合即保留。--ids 输出新增行的 ID 串。
      同一 ID 出现多次时：先配对内容完全相同的行，其余按出现顺序一一配对，
      多出的行算作新增或删除。
      Compares two catalogues of one kind (each a file, an http:// address or
      -) by ID and prints the rows added, removed and changed, with a leading
      status column; a changed cell reads OLD→NEW (in json the new value under
      its key and the old one in "old"). Sorted by ID as numbers (IDs that are
      not integers last) unless --sort says otherwise. --where keeps a changed
      row when its old or its new row matches. --ids joins the IDs of the
      added rows. An ID listed more than once: rows identical in every column
      are paired first, the others in the order they are listed, and those
      left over count as added or removed.

退出码 / Exit codes:
  0   成功（没有符合条件的行时只输出标题）
      success (a catalogue without rows prints the header only)
  1   下载、读取失败，或农场目录不是有效的 UTF-8
      the download or the file failed, or the farm text is not valid UTF-8
  2   排序时遇到不是整数的单元格，未输出任何内容
      the sort met a cell that is not an integer; nothing was printed
  64  命令行有误 / the command line is wrong
diff 的退出码 / Exit codes of diff:
  0   两个目录相同（--where 之后）/ the catalogues are the same (after --where)
  1   有不同 / they differ
  2   下载、读取、排序或输出失败 / a download, file, sort or output failed
  64  命令行有误 / the command line is wrong

内置地址 / Built-in addresses:
)";
    help += "  farm     " + DefaultAddress(CatalogueKind::Farm) + "\n";
    help += "  pasture  " + DefaultAddress(CatalogueKind::Pasture) + "\n";
    return help;
}

std::string DefaultAddress(CatalogueKind kind)
{
    return kind == CatalogueKind::Farm ? VELKOR_FARM_ADDRESS : VELKOR_PASTURE_ADDRESS;
}
