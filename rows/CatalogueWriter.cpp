#include "CatalogueWriter.h"

#include <algorithm>
#include <ostream>
#include <string_view>

#include "AnsiText.h"
#include "CatalogueColumns.h"
#include "IdString.h"
#include "Utf8Bytes.h"

namespace {

constexpr std::size_t kDrainSize = 1 << 16;
// diff's leading column, and what stands between a changed cell's two values.
constexpr std::string_view kStatusCaption = "状态";
constexpr std::string_view kStatusKey = "status";
constexpr std::string_view kOldKey = "old";
constexpr std::string_view kChangeArrow = "→";

// Lines of tab-separated text cannot hold a tab or a line break: those, and
// the backslash that introduces them, are written as escapes.
void AppendTsv(std::string& out, std::string_view text)
{
    for (;;) {
        const auto special = std::find_if(text.begin(), text.end(), [](char c) {
            return c == '\t' || c == '\n' || c == '\r' || c == '\\';
        });
        out.append(text.begin(), special);
        if (special == text.end())
            return;
        const char c = *special;
        out += '\\';
        out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        text.remove_prefix(static_cast<std::size_t>(special - text.begin()) + 1);
    }
}

void AppendCsv(std::string& out, std::string_view text)
{
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == '"' || c == ',' || c == '\r' || c == '\n'; })) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (;;) {
        const auto special = std::find_if(text.begin(), text.end(), [](char c) {
            return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
        });
        out.append(text.begin(), special);
        if (special == text.end())
            break;
        const char c = *special;
        out += '\\';
        switch (c) {
        case '"':
        case '\\':
            out += c;
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += "u00";
            out += kHex[static_cast<unsigned char>(c) >> 4];
            out += kHex[static_cast<unsigned char>(c) & 0xF];
        }
        text.remove_prefix(static_cast<std::size_t>(special - text.begin()) + 1);
    }
    out += '"';
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as a spreadsheet reads one from a text file: a sign, digits with
// at most one decimal point, and an exponent ("-5", "-1.5", "+.5", "-1e3").
bool IsSpreadsheetNumber(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        const std::size_t exponent = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        if (i == exponent)
            return false;
    }
    return i == text.size();
}

// What a spreadsheet might run as a formula gets a leading apostrophe: the
// catalogue comes from a server. A spreadsheet that trims spaces runs
// " =1+1" too, so the first character that is not a space, tab, CR or LF
// decides; numbers and the list's "-" are no formulas. A cell that starts
// with the apostrophe itself gets one more, so that every cell's one leading
// apostrophe can be taken off again.
bool NeedsGuard(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return false;
    const char c = text[first];
    if (c == '\'')
        return first == 0;
    if (c != '=' && c != '+' && c != '-' && c != '@')
        return false;
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    const std::string_view trimmed = text.substr(first, last - first + 1);
    return trimmed != "-" && !IsSpreadsheetNumber(trimmed);
}

} // namespace

CatalogueWriter::CatalogueWriter(OutputFormat format, const WriterOptions& options, std::ostream& out)
    : format_(format), ids_(options.ids), excel_(options.excel), status_(options.statusColumn), out_(out)
{
    buffer_.reserve(kDrainSize * 2);
    Begin();
}

CatalogueWriter::~CatalogueWriter() = default;

void CatalogueWriter::Begin()
{
    if (ids_)
        return;
    if (excel_)
        buffer_ += kUtf8ByteOrderMark;
    if (format_ == OutputFormat::Json) {
        buffer_ += '[';
        return;
    }
    const char separator = format_ == OutputFormat::Csv ? ',' : '\t';
    if (status_) {
        AppendCell(kStatusCaption);
        buffer_ += separator;
    }
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (i != 0)
            buffer_ += separator;
        AppendCell(kColumns[i].Caption());
    }
    buffer_ += format_ == OutputFormat::Csv ? "\r\n" : "\n";
}

void CatalogueWriter::Row(const CatalogueRow& row)
{
    WriteRow({}, row, nullptr);
}

void CatalogueWriter::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    WriteRow(status, row, old);
}

void CatalogueWriter::WriteRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    if (ids_) {
        AppendToIdString(idString_, row.cells[CatalogueRow::Id]);
        return;
    }
    const auto changed = [&](CatalogueRow::Column column) {
        return old != nullptr && old->cells[column] != row.cells[column];
    };
    if (format_ == OutputFormat::Json) {
        buffer_ += firstRow_ ? "\n{" : ",\n{";
        if (status_) {
            AppendJsonString(buffer_, kStatusKey);
            buffer_ += ':';
            AppendCell(status);
            buffer_ += ',';
        }
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (i != 0)
                buffer_ += ',';
            AppendJsonString(buffer_, kColumns[i].english);
            buffer_ += ':';
            AppendCatalogueCell(row.cells[kColumns[i].column]);
        }
        // A changed row's new values stand under their keys, as an export's
        // do; the old ones of the changed columns beside them.
        if (old != nullptr) {
            buffer_ += ',';
            AppendJsonString(buffer_, kOldKey);
            buffer_ += ":{";
            bool first = true;
            for (const ColumnName& column : kColumns) {
                if (!changed(column.column))
                    continue;
                if (!first)
                    buffer_ += ',';
                first = false;
                AppendJsonString(buffer_, column.english);
                buffer_ += ':';
                AppendCatalogueCell(old->cells[column.column]);
            }
            buffer_ += '}';
        }
        buffer_ += '}';
    } else {
        const char separator = format_ == OutputFormat::Csv ? ',' : '\t';
        if (status_) {
            AppendCell(status);
            buffer_ += separator;
        }
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (i != 0)
                buffer_ += separator;
            const CatalogueRow::Column column = kColumns[i].column;
            if (changed(column)) {
                AppendCell(AnsiToUtf8(old->cells[column]) + std::string(kChangeArrow) +
                           AnsiToUtf8(row.cells[column]));
            } else {
                AppendCatalogueCell(row.cells[column]);
            }
        }
        buffer_ += format_ == OutputFormat::Csv ? "\r\n" : "\n";
    }
    firstRow_ = false;
    if (buffer_.size() >= kDrainSize)
        Drain();
}

std::string CatalogueWriter::Finish()
{
    if (ids_) {
        buffer_ += AnsiToUtf8(idString_);
        buffer_ += '\n';
    } else if (format_ == OutputFormat::Json) {
        buffer_ += firstRow_ ? "]\n" : "\n]\n";
    }
    Drain();
    out_.flush();
    return out_ ? std::string() : std::string("cannot write the output");
}

void CatalogueWriter::AppendCatalogueCell(std::string_view ansi)
{
    // Code page 936 keeps ASCII as it is, and most cells are numbers: only the
    // others need the conversion and the string it makes.
    if (IsAscii(ansi))
        AppendCell(ansi);
    else
        AppendCell(AnsiToUtf8(ansi));
}

void CatalogueWriter::AppendCell(std::string_view utf8)
{
    std::string guarded;
    if (excel_ && NeedsGuard(utf8)) {
        guarded = "'";
        guarded += utf8;
        utf8 = guarded;
    }
    switch (format_) {
    case OutputFormat::Tsv:
        AppendTsv(buffer_, utf8);
        break;
    case OutputFormat::Csv:
        AppendCsv(buffer_, utf8);
        break;
    case OutputFormat::Json:
        AppendJsonString(buffer_, utf8);
        break;
    case OutputFormat::Xlsx:
        break; // a workbook has a writer of its own (RowOutput)
    }
}

void CatalogueWriter::Drain()
{
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}
