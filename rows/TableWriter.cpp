#include "TableWriter.h"

#include <algorithm>
#include <string_view>

#include "AnsiText.h"
#include "CatalogueColumns.h"
#include "Utf8Bytes.h"

namespace {

// What stands between a changed cell's two values.
constexpr std::string_view kChangeArrow = "→";

void AppendTsvCell(std::string& out, std::string_view text)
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

void AppendCsvCell(std::string& out, std::string_view text)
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

const TableDialect kTabSeparated{'\t', "\n", AppendTsvCell};
const TableDialect kCommaSeparated{',', "\r\n", AppendCsvCell};

TableWriter::TableWriter(const TableDialect& dialect, bool excel, bool statusColumn, std::ostream& out)
    : dialect_(dialect), excel_(excel), status_(statusColumn), output_(out)
{
    std::string& text = output_.Text();
    if (excel_)
        text += kUtf8ByteOrderMark;
    if (status_) {
        AppendCell(kStatusCaption);
        text += dialect_.separator;
    }
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (i != 0)
            text += dialect_.separator;
        AppendCell(kColumns[i].Caption());
    }
    text += dialect_.lineEnd;
}

void TableWriter::Row(const CatalogueRow& row)
{
    DiffRow({}, row, nullptr);
}

void TableWriter::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    std::string& text = output_.Text();
    if (status_) {
        AppendCell(status);
        text += dialect_.separator;
    }
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (i != 0)
            text += dialect_.separator;
        const std::string& cell = row.cells[kColumns[i].column];
        if (old != nullptr && old->cells[kColumns[i].column] != cell) {
            std::string change = AnsiToUtf8(old->cells[kColumns[i].column]);
            change += kChangeArrow;
            change += AnsiToUtf8(cell);
            AppendCell(change);
        } else {
            AppendCell(CatalogueCellUtf8(cell, converted_));
        }
    }
    text += dialect_.lineEnd;
    output_.RowDone();
}

std::string TableWriter::Finish()
{
    return output_.Finish();
}

void TableWriter::AppendCell(std::string_view utf8)
{
    if (excel_ && NeedsGuard(utf8)) {
        std::string guarded = "'";
        guarded += utf8;
        dialect_.appendCell(output_.Text(), guarded);
        return;
    }
    dialect_.appendCell(output_.Text(), utf8);
}
