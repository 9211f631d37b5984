/*
 * Builds the array as text, piece by piece: the constructor opens the bracket, each row appends
 * one object, and Finish closes the bracket, so it has to come once, after the last row. Row goes
 * through DiffRow with an empty status and no old row. The text gathers in output_, which hears of
 * each completed object through RowDone. The separator is written before an object, chosen by
 * firstRow_, so no comma trails the last one.
 */
#include "JsonWriter.h"

#include <algorithm>

#include "CatalogueColumns.h"

namespace {

constexpr std::string_view kStatusKey = "status";
constexpr std::string_view kOldKey = "old";

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (;;) {
        // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole; without the cast,
        // a signed char would make them look like control characters.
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

} // namespace

JsonWriter::JsonWriter(bool statusColumn, std::ostream& out) : status_(statusColumn), output_(out)
{
    output_.Text() += '[';
}

void JsonWriter::Row(const CatalogueRow& row)
{
    DiffRow({}, row, nullptr);
}

void JsonWriter::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    std::string& text = output_.Text();
    text += firstRow_ ? "\n{" : ",\n{";
    firstRow_ = false;
    if (status_) {
        AppendJsonString(text, kStatusKey);
        text += ':';
        AppendJsonString(text, status);
        text += ',';
    }
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        if (i != 0)
            text += ',';
        AppendMember(kColumns[i].english, row.cells[kColumns[i].column]);
    }
    // A changed row's new values stand under their keys, as an export's do;
    // the old ones of the changed columns beside them.
    if (old != nullptr) {
        text += ',';
        AppendJsonString(text, kOldKey);
        text += ":{";
        bool first = true;
        for (const ColumnName& column : kColumns) {
            // Compared as the raw cells, before conversion; if no column differs, "old" is an
            // empty object.
            if (old->cells[column.column] == row.cells[column.column])
                continue;
            if (!first)
                text += ',';
            first = false;
            AppendMember(column.english, old->cells[column.column]);
        }
        text += '}';
    }
    text += '}';
    output_.RowDone();
}

std::string JsonWriter::Finish()
{
    // Without rows the output is [] on one line; otherwise the closing bracket gets its own line.
    output_.Text() += firstRow_ ? "]\n" : "\n]\n";
    return output_.Finish();
}

void JsonWriter::AppendMember(std::string_view key, std::string_view ansi)
{
    std::string& text = output_.Text();
    AppendJsonString(text, key);
    text += ':';
    AppendJsonString(text, CatalogueCellUtf8(ansi, converted_));
}
