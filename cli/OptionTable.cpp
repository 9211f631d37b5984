/*
 * Turns what a command line says into settings, and holds the words that the help, the usage lines
 * and the manual page show. A caller walks the option table, finds the row by name and calls its
 * function pointer with the typed value; that function checks the value, writes it into the shared
 * OptionSettings, and answers with an empty string or a one-line message. The functions come
 * before the table because its rows hold their addresses. The remaining tables are constants of
 * string views over literals, handed out by the accessors at the end, so nothing is built at run
 * time and the views stay valid for the whole run.
 */
#include "OptionTable.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "CatalogueColumns.h"
#include "CatalogueLimit.h"

namespace {

// Splits the value at its last colon into a column and a direction. "price:desc" gives the name
// "price" and sign -1; "price" alone keeps sign 1; "price:" has an empty direction and is refused,
// as is "price:down".
std::string ApplySort(std::string_view value, OptionSettings& settings)
{
    std::string_view name = value;
    int sign = 1;
    bool known = true;
    // The search runs from the end, so a second colon stays in the column name: "a:b:desc" looks
    // for a column "a:b".
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view direction = name.substr(colon + 1);
        sign = direction == "desc" ? -1 : 1;
        // Compared exactly, so "DESC" is not a direction. The sign above is already 1 for an
        // unknown word, and this flag is what keeps such a word from passing as ascending.
        known = direction == "desc" || direction == "asc";
        name = name.substr(0, colon);
    }
    // An unknown direction skips the lookup and gives no column, so both mistakes end in the one
    // message below, which quotes the value as typed, suffix included.
    const std::optional<CatalogueRow::Column> column = known ? FindColumn(name) : std::nullopt;
    if (!column)
        return "--sort: no column '" + std::string(value) + "' (" + ColumnNameList() +
               " or a header caption, then :desc)";
    // Written only after both parts have proved right, so a refused value leaves an earlier sort
    // order untouched. Column and sign are set together; setting one alone would mix two requests.
    settings.rows.sortColumn = column;
    settings.rows.sortSign = sign;
    return {};
}

// Looks the word up in the format table through its accessor, because the table itself is defined
// further down. The match is exact: "CSV" is refused.
std::string ApplyFormat(std::string_view value, OptionSettings& settings)
{
    std::string names;
    for (const FormatName& format : FormatNames()) {
        if (value == format.name) {
            settings.rows.format = format.format;
            return {};
        }
        // Gathers the names passed over on the way. They are needed only when no format matches,
        // and by then the loop has seen the whole table, so the message reads "tsv, csv, json,
        // xlsx" and follows any new row by itself.
        names += names.empty() ? "" : ", ";
        names += format.name;
    }
    return "--format: '" + std::string(value) + "' is none of " + names;
}

// Adds to a list where the other options overwrite, which is why the table marks this option
// repeatable. Two conditions, "price>=80000" and "name~江南", become two entries that a row must
// both match.
std::string ApplyWhere(std::string_view value, OptionSettings& settings)
{
    ParsedCondition condition = ParseCondition(value);
    // A condition that failed to parse must not reach the list: its fields cannot be relied on,
    // and the filter would apply it to the rows.
    if (condition.problem.empty())
        settings.rows.where.push_back(std::move(condition.condition));
    // Serves both outcomes, since an empty problem is also the answer for success. The move is
    // written out because a member of a local object is not moved from by itself on return.
    return std::move(condition.problem);
}

std::string ApplyOutput(std::string_view value, OptionSettings& settings)
{
    // An empty name has to be refused here: RowOutput::Begin takes an empty output name to mean
    // standard output, so it would pass unnoticed and the rows would go to the wrong place.
    if (value.empty())
        return "--output: the file name is empty";
    settings.rows.output = value;
    return {};
}

// Bytes, or K, M or G of them (1024, 1024², 1024³): "800M", "2G".
std::string ApplyMaxSize(std::string_view value, OptionSettings& settings)
{
    // Made before the checks because several of them return it. It quotes the whole value, while
    // the digits below lose their suffix.
    const std::string problem =
        "--max-size: '" + std::string(value) + "' is not a size in bytes (such as 536870912, 800M or 2G)";
    std::string_view digits = value;
    unsigned shift = 0;
    // back() on an empty view is undefined, so an empty value goes past the switch to the length
    // check, which refuses it.
    if (!digits.empty()) {
        switch (digits.back()) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
        case 'm':
            shift = 20;
            break;
        case 'G':
        case 'g':
            shift = 30;
            break;
        default:
            break;
        }
        // A shift other than 0 means that the last character was a suffix. "800M" becomes "800"
        // with shift 20. Just one character goes: in "800MB" the B is no suffix, so the text stays
        // whole and fails at the M.
        if (shift != 0)
            digits.remove_suffix(1);
    }
    // A lone "K" is empty by now and is refused. The limit of twelve characters keeps the sum
    // below from overflowing, and it counts leading zeros too.
    if (digits.empty() || digits.size() > 12)
        return problem;
    std::uint64_t size = 0;
    // Takes plain decimal digits, so a sign, a space or a point ("-1", "1.5G") is refused instead
    // of being read in part.
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return problem;
        size = size * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Twelve digits hold no more than 40 bits, but a suffix may shift them
    // past 64, where the size would wrap to a small one, or to none at all.
    if (size == 0 || size > std::numeric_limits<std::uint64_t>::max() >> shift)
        return problem;
    // The shift multiplies by the suffix's power of 1024: "800M" gives 800 × 1,048,576 =
    // 838,860,800. With G, the largest number the check above lets through is 17,179,869,183.
    settings.rows.maxSize = size << shift;
    return {};
}

// A switch has no value, yet the function takes one, unnamed, because the table's rows share a
// single pointer type.
std::string ApplyIds(std::string_view, OptionSettings& settings)
{
    settings.rows.ids = true;
    return {};
}

// Sets its flag without looking at the others. Options arrive in the order typed, so a rule
// between two of them, such as --excel not with --ids, can be judged only once all have been read.
std::string ApplyExcel(std::string_view, OptionSettings& settings)
{
    settings.rows.excel = true;
    return {};
}

// Records the request and prints nothing; acting on it is left to the caller that reads the
// settings.
std::string ApplyHelp(std::string_view, OptionSettings& settings)
{
    settings.help = true;
    return {};
}

std::string ApplyVersion(std::string_view, OptionSettings& settings)
{
    settings.version = true;
    return {};
}

// One literal a paragraph, so that each reads whole here.
// clang-format off
constexpr std::array kOptions{
    CommandOption{
        "--where", "", "CONDITION", true, SynopsisPlace::Listed,
        "只保留符合条件的行；可多次给出，须全部符合。条件写作 列 运算符 值，运算符为 = != < <= > >= ~（包含），列名与 --sort 相同，运算符两边的空格不算。条件请用双引号括起来，例如 \"price>=5000\"、\"类型=背景\"、\"name~江南\"：命令提示符、PowerShell 和 Linux 的 shell 都这样读，不加引号时 > 会把输出写进文件。\n\n"
        "数字列（ID号 价格 经验 有效期(天)）按列表排序的规则比较，值须是整数；不是整数的单元格（如 -）不符合任何数值比较，!= 也不符合。\n\n"
        "文字列的 = != < <= > >= 与 --sort 的排序完全一致：按代码页 936 的字节比较，每个字节中的 a-z 都当作 A-Z，汉字的第二个字节也不例外。所以 \"name=癆\" 也保留“癮”（B0 61 当作 B0 41），\"name<癙\"（B0 50）两个都保留。~ 按整字匹配：汉字按它的两个字节原样比较，单字节的字母不分大小写，不会从半个汉字处匹配；\"name~癆\" 保留“癆”而不保留“癮”。\n\n"
        "条件写错或不是 UTF-8 文字时，退出码 64，并指出是哪个参数。",
        "Keeps the rows that match; given more than once, all must match. A condition is COLUMN OPERATOR VALUE with = != < <= > >= or ~ (contains), columns named as for --sort; spaces around the operator are ignored. Put it in double quotes, as in \"price>=5000\", \"type=背景\" or \"name~江南\": cmd.exe, PowerShell and POSIX shells all read those alike, and an unquoted > sends the output to a file.\n\n"
        "Numeric columns (id price exp days) compare as the list sorts them, and the value must be an integer; a cell that is not an integer (the list's -) matches no numeric comparison, not even !=.\n\n"
        "On text, = != < <= > >= compare exactly as --sort orders: code page 936 bytes with a-z read as A-Z in every byte, a Chinese character's second byte too. So \"name=癆\" also keeps 癮 (B0 61 reads as B0 41), and \"name<癙\" (B0 50) keeps both. ~ matches whole characters: a Chinese character by its two bytes as they stand, a single-byte letter without regard to case, never from the middle of a Chinese character; \"name~癆\" keeps 癆 but not 癮.\n\n"
        "A wrong condition, or one that is not UTF-8 text, is a usage error (exit code 64) that names the argument.",
        ApplyWhere},
    CommandOption{
        "--sort", "", "COLUMN[:desc]", false, SynopsisPlace::Listed,
        "按列排序，与窗口点击列标题相同；默认升序，加 :desc 为降序。COLUMN 为列标题（ID号 套装系列 类型 单品名称 价格 经验 有效期(天)）或英文名（id suit type name price exp days）。\n\n"
        "导出时，数字列中不是整数的单元格（如 -）使排序失败，提示与窗口相同，退出码 2；diff 把这样的行排在所有整数之后，升序降序都一样。",
        "Sorts as a click on the window's column header does; ascending unless :desc. COLUMN is a header caption (ID号 套装系列 类型 单品名称 价格 经验 有效期(天)) or an English name (id suit type name price exp days).\n\n"
        "In an export, a numeric cell that is not an integer (such as -) ends the run with the window's message and exit code 2; diff puts such rows after all the integers instead, in either direction.",
        ApplySort},
    CommandOption{
        "--format", "", "tsv|csv|json|xlsx", false, SynopsisPlace::Listed,
        "tsv（默认）：首行为七个列标题，每行一项，以制表符分隔；单元格中的制表符、换行、回车和反斜杠写作 \\t、\\n、\\r 和 \\\\，引号原样写出，读取时请关闭引号处理。\n\n"
        "csv：按 RFC 4180 加引号，行尾为 CR LF，首行为列标题。\n\n"
        "json：对象数组，键为 id suit type name price exp days，值均为文本。\n\n"
        "xlsx：Excel、WPS 和 LibreOffice 直接打开的工作簿，须用 --output 给出文件名。首行为加粗并冻结的列标题；数字列中不超过 15 位、不以 0 开头的整数是数字，其余（如 -、0012、20 位的 ID）和其他列一样是原样的文字，决不是公式。diff 的工作簿首列为状态，改变的单元格填色，旧值在它的批注中。\n\n"
        "xlsx 的单元格超过 32,767 个字符（电子表格一个单元格的上限），或列表超过工作表的 1,048,576 行（列标题下 1,048,575 行）时，不写文件（已有的 FILE 保持原样），提示“a cell longer than a spreadsheet holds (32,767 characters)”或“more rows than a worksheet holds (1,048,575 below its header)”，退出码同输出写不进去。",
        "tsv (default): a header line with the seven captions, then one line per row, cells separated by tabs; a tab, line feed, carriage return or backslash inside a cell is written as \\t, \\n, \\r or \\\\, and a quote stands as it is, so read it with quoting off.\n\n"
        "csv: RFC 4180 quoting and CR LF line ends, the captions as the header line.\n\n"
        "json: an array of objects with the keys id suit type name price exp days; every value is text.\n\n"
        "xlsx: a workbook that Excel, WPS and LibreOffice open as it is; it needs --output. The header row is bold and frozen; a numeric column's cell is a number where it is an integer of at most 15 digits without a leading zero, and text otherwise (the list's -, 0012, a 20-digit ID), like every other cell: the catalogue's text as it stands, never a formula. diff's workbook leads with the status column, and each changed cell is filled, with its old value in the cell's comment.\n\n"
        "xlsx refuses a cell of more than 32,767 characters, a spreadsheet's cell limit, and a list longer than a sheet's 1,048,576 rows (1,048,575 below the header): no file is written (an existing FILE stays as it was), and the message says which, \"a cell longer than a spreadsheet holds (32,767 characters)\" or \"more rows than a worksheet holds (1,048,575 below its header)\", with the exit code of an output that could not be written.",
        ApplyFormat},
    CommandOption{
        "--ids", "", "", false, SynopsisPlace::Listed,
        "只输出以逗号连接的 ID 串，与窗口“组合选中项的ID串到下框”相同（全部行，按所选顺序）；diff 输出新增行的 ID。",
        "Prints only the comma-joined ID string of the window's combine command, for all rows in the chosen order; diff joins the IDs of the added rows.",
        ApplyIds},
    CommandOption{
        "--excel", "", "", false, SynopsisPlace::Listed,
        "供电子表格程序打开：以字节序标记（BOM）开头，使中文正确显示（LibreOffice 导入时字符集选 UTF-8）。一个单元格的第一个不是空格、制表符、回车或换行的字符若是 = + - @，而去掉两头这些空白后又不是电子表格认得的数字（如 -5、-1.5、-1e3），也不是列表中单独的 -，就在它前面加一个 '，不会被当作公式。目录中本来以 ' 开头的单元格也加一个 '，所以去掉每个单元格开头的一个 ' 就是原文。仅用于 tsv 和 csv，不能与 --ids 同用。",
        "For spreadsheets: starts the output with a byte-order mark, so that the Chinese text reads right (LibreOffice needs its import character set at UTF-8), and puts ' before a cell whose first character that is not a space, tab, CR or LF is =, +, - or @, unless the cell without those around it is a number as a spreadsheet reads one (-5, -1.5, -1e3) or the list's lone -, so that it is never run as a formula. A catalogue cell that itself starts with ' gets one too, so that taking one leading ' off every cell that has one gives the catalogue's text back. With tsv and csv only, not with --ids.",
        ApplyExcel},
    CommandOption{
        "--output", "-o", "FILE", false, SynopsisPlace::Listed,
        "把输出写进文件 FILE（已有的会被覆盖），而不是标准输出；--format xlsx 必须给出。\n\n"
        "覆盖时，先在 FILE 所在的文件夹里以一个短的临时名写出，写完整后才换到原位，所以运行失败或中断时，原来的文件保持原样。被替换的文件保留原来的权限，用户有权设置时也保留所有者和组；FILE 是链接时，写进它指向的文件；指向旧文件的硬链接仍是旧内容。用户不能写的文件不写，文件夹也不写；FILE 所在的文件夹不能写时，即使文件本身可写也不写。设备或管道（如 /dev/stdout）在 tsv、csv 和 json 时直接写入；xlsx 须在文件中来回定位，不写进设备或管道。",
        "Writes to FILE, replacing it, instead of standard output; --format xlsx needs it.\n\n"
        "Replacing: FILE is written under a short partial name in its own folder and moved into place once whole, so a run that fails or is interrupted leaves the old file as it was. The replaced file keeps its permissions, and its owner and group where the user may set them; a link is written through to the file it names, and a hard link to the old file keeps the old bytes. A file the user may not write is refused, and so is a folder; so is a file in a folder the user may not write, even when the file itself is writable. A device or a pipe (such as /dev/stdout) is written in place for tsv, csv and json, and refused for xlsx, which must seek in its file.",
        ApplyOutput},
    CommandOption{
        "--max-size", "", "BYTES", false, SynopsisPlace::Left,
        "读入一个目录最多多少字节：一次下载的正文，或作为 SOURCE 读取的文件、设备、管道或标准输入；可加 K、M、G（1024 的倍数）；默认 " VELKOR_CATALOGUE_LIMIT_TEXT "。服务器声明或送来更多时，下载失败，退出码同下载失败；读取的文件、设备、管道或标准输入更多时，提示来源和上限，退出码 1（diff 为 2）。",
        "The most bytes one catalogue may hold as it is read: a download's body, or a file, device, pipe or standard input read as SOURCE; with K, M or G for 1024's powers; " VELKOR_CATALOGUE_LIMIT_TEXT " unless given. A server that announces or sends more fails the download, with the exit code of a failed download; a file, device, pipe or standard input that holds more ends the run with a message naming the source and the cap, exit code 1 (2 for diff).",
        ApplyMaxSize},
    CommandOption{"--help", "-h", "", false, SynopsisPlace::Alone, "显示本说明。", "Shows this help.", ApplyHelp},
    CommandOption{"--version", "", "", false, SynopsisPlace::Alone, "显示版本号。", "Shows the version.", ApplyVersion},
};

// The one list of format words: --format accepts these spellings, and its error message names them
// in this order.
constexpr std::array kFormats{
    FormatName{"tsv", OutputFormat::Tsv},
    FormatName{"csv", OutputFormat::Csv},
    FormatName{"json", OutputFormat::Json},
    FormatName{"xlsx", OutputFormat::Xlsx},
};

// The order here is the order in which KindWords joins the words and the manual page lists the
// built-in addresses.
constexpr std::array kKinds{
    KindName{"farm", CatalogueKind::Farm},
    KindName{"pasture", CatalogueKind::Pasture},
};

// Named constants, since CommandForm keeps spans that do not own what they point to; an array made
// in place would be gone while the form still referred to it.
constexpr std::array<std::string_view, 1> kExportSources{"SOURCE"};
constexpr std::array<std::string_view, 2> kDiffSources{"OLD", "NEW"};
// The empty word marks the form typed without a leading command word, and the empty last field
// makes its usage line list the options.
constexpr CommandForm kExport{"", kExportSources, true, "one SOURCE at most", ""};
// Needs both sources, as the false says, and shows a short phrase in place of the option list.
constexpr CommandForm kDiff{"diff", kDiffSources, false, "diff compares two sources", "[the same options]"};

// The first row has no name because the kind is shown by its words. The second takes its name from
// the export form's array, so the operand's heading and the usage line cannot drift apart.
constexpr std::array kOperands{
    CommandOperand{"", "农场目录（UTF-8 文本）或牧场目录。",
                   "The farm catalogue (a UTF-8 text) or the pasture catalogue."},
    CommandOperand{
        kExportSources[0],
        "http:// 地址、文件路径、file:// 地址（与窗口的“数据地址”规则相同，如 file:///home/x/data.xml、file:///D:/下载/data.xml），或 - 表示标准输入。省略时使用内置地址（见下）。http:// 地址与窗口的“数据地址”一样以代码页 936 发出，含有代码页 936 没有的字符时退出码 64。",
        "An http:// address, a file path, a file:// address (by the window's address box rule: file:///home/x/data.xml, file:///D:/下载/data.xml), or - for standard input; without it, the built-in address of the catalogue (below). An address goes out in code page 936, as the window's address box does; one with a character that code page 936 lacks is a usage error (exit code 64)."},
};

// Each row is the command, then the Chinese and the English text. The fields share one type, so a
// swapped pair would compile and show the wrong language.
constexpr std::array kExamples{
    CommandExample{
        "velkor-catalogue farm --where \"类型=背景\" --sort \"价格:desc\" --format csv --excel > 背景.csv",
        "只要背景，按价格从高到低，存成电子表格能打开的文件。",
        "The backgrounds, dearest first, as a file for a spreadsheet."},
    CommandExample{
        "velkor-catalogue farm data_zh_CN_v_252.xml --where \"price>=80000\" --where \"name~江南\"",
        "文件中价格 80000 以上、名称含“江南”的行。",
        "The rows of a file at 80,000 and more whose name holds 江南."},
    CommandExample{"velkor-catalogue diff farm data_zh_CN_v_252.xml data_zh_CN_v_253.xml --ids",
                   "新版本目录新增的 ID 串。", "The IDs a newer catalogue added, as one string."},
};

constexpr CommandDescription kProgram{
    "读取农场或牧场的装饰目录，输出窗口列表中的各行（UTF-8），按目录顺序。",
    "Reads the farm or pasture decoration catalogue and prints the rows the window would list, in catalogue order, as UTF-8."};

// The blank line inside each text splits it into paragraphs on the manual page. Adjacent literals
// join into one, so the comma after the Chinese half is what separates the languages.
constexpr CommandDescription kDiffDescription{
    "按 ID 比较两个同类目录（各为文件、http:// 地址或 -，至多一个 -），输出新增 (added)、删除 (removed) 和改变 (changed) 的行，首列为状态；改变的单元格写作 旧值→新值（json 中新值在原键下，旧值在 \"old\" 中）。默认按 ID 数值排序（不是整数的 ID 排在最后），--sort 可改，改变的行按新值排。--where 保留符合条件的行：改变的行只要旧行或新行符合即保留。\n\n"
    "同一 ID 出现多次时：先配对内容完全相同的行，其余按出现顺序一一配对，多出的行算作新增或删除。",
    "Compares two catalogues of one kind (each a file, an http:// address or -, one - at most) by ID and prints the rows added, removed and changed, with a leading status column; a changed cell reads OLD→NEW (in json the new value under its key and the old one in \"old\"). Sorted by ID as numbers (IDs that are not integers last) unless --sort says otherwise, a changed row by its new cell. --where keeps a changed row when its old or its new row matches.\n\n"
    "An ID listed more than once: rows identical in every column are paired first, the others in the order they are listed, and those left over count as added or removed."};
// clang-format on

} // namespace

std::span<const CommandOption> CommandOptions()
{
    return kOptions;
}

std::span<const FormatName> FormatNames()
{
    return kFormats;
}

std::span<const KindName> KindNames()
{
    return kKinds;
}

// Puts the separator before every word but the first, told by the result still being empty. With "
// or ": "farm", then "farm or pasture".
std::string KindWords(std::string_view between)
{
    std::string words;
    for (const KindName& kind : KindNames()) {
        words += words.empty() ? "" : between;
        words += kind.name;
    }
    return words;
}

const CommandForm& ExportForm()
{
    return kExport;
}

const CommandForm& DiffForm()
{
    return kDiff;
}

std::span<const CommandOperand> CommandOperands()
{
    return kOperands;
}

std::span<const CommandExample> CommandExamples()
{
    return kExamples;
}

CommandDescription ProgramDescription()
{
    return kProgram;
}

CommandDescription DiffDescription()
{
    return kDiffDescription;
}
