#include "WorkbookWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "AnsiText.h"
#include "AsciiCase.h"
#include "CatalogueColumns.h"
#include "Utf8Bytes.h"
#include "ZipArchive.h"

namespace {

constexpr std::string_view kStatusCaption = "状态";

// Excel's and LibreOffice's limits; past them rows or text would be lost.
constexpr unsigned kMaxRows = 1048576;
constexpr std::size_t kMaxCellCharacters = 32767;

// zlib's fastest level: the sheet is most of a workbook's bytes and of its
// time, and a catalogue's rows compress to a tenth of their text even so.
constexpr int kCompression = 1;
// A part's text goes to the zip in blocks of about this size.
constexpr std::size_t kPartBlock = 256 * 1024;

// The parts' names.
constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
constexpr std::string_view kSheetPart = "xl/worksheets/sheet1.xml";
constexpr std::string_view kCommentsPart = "xl/comments1.xml";
constexpr std::string_view kNoteShapesPart = "xl/drawings/vmlDrawing1.vml";

// The cell styles, by their place in the style sheet's cellXfs (kStyles).
enum class Style
{
    Plain,
    Bold,
    // Numbers shown whole: the general format shows an ID of 12 digits or
    // more as 1.23457E+11.
    Whole,
    Changed,
    ChangedWhole,
};

// Number format 1 is the built-in "0"; fill 2 is the light amber spreadsheets
// use to flag a value.
constexpr std::string_view kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>)"
    R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFEB9C"/><bgColor indexed="64"/></patternFill></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="5"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
    R"(<xf numFmtId="1" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="2" borderId="0" xfId="0" applyFill="1"/>)"
    R"(<xf numFmtId="1" fontId="0" fillId="2" borderId="0" xfId="0" applyNumberFormat="1" applyFill="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

constexpr std::string_view kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews>)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

constexpr std::string_view kWorkbookRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

constexpr std::string_view kPackageRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// Excel shows a comment through a legacy drawing of the sheet, which the
// comments part alone does not make.
constexpr std::string_view kSheetRelations =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/vmlDrawing1.vml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments" Target="../comments1.xml"/>)"
    R"(</Relationships>)";
// The sheet's link to that drawing, by its relation above.
constexpr std::string_view kLegacyDrawing = R"(<legacyDrawing r:id="rId1"/>)";

constexpr std::string_view kContentTypesHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)";
constexpr std::string_view kContentTypesOfComments =
    R"(<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>)"
    R"(<Override PartName="/xl/comments1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml"/>)";
constexpr std::string_view kContentTypesTail = "</Types>";

// The frozen header row: the pane below it scrolls.
constexpr std::string_view kSheetHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
    R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
    R"(<selection pane="bottomLeft"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/>)";

constexpr std::string_view kCommentsHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<authors><author>velkor-catalogue</author></authors><commentList>)";
constexpr std::string_view kCommentsTail = "</commentList></comments>";

// The drawing's shapes are numbered from 1025 in blocks of 1024, which its
// head lists (idmap).
constexpr std::string_view kNoteShapesHead =
    R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data=")";
constexpr std::string_view kNoteShapeType =
    R"("/></o:shapelayout><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" )"
    R"(path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/>)"
    R"(<v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>)";
constexpr std::string_view kNoteShapesTail = "</xml>";
constexpr unsigned kShapeBlock = 1024;

// The width of a UTF-8 text in a spreadsheet's column units: a Chinese
// character takes two, as it shows twice as wide as a digit.
double DisplayWidth(std::string_view utf8)
{
    double width = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            width += 1;
        else if (!IsUtf8Continuation(byte))
            width += 2;
    }
    return width;
}

// Room for a column's usual cells, beyond its caption: IDs and prices of up to
// ten digits, suit and item names of some eight characters.
double ContentWidth(CatalogueRow::Column column)
{
    switch (column) {
    case CatalogueRow::SuitSeries:
    case CatalogueRow::ItemName:
        return 18;
    case CatalogueRow::Id:
    case CatalogueRow::Price:
        return 11;
    default:
        return 0;
    }
}

// A width in characters as the file stores it: with the cell's 5 pixels of
// padding over the default font's 7-pixel digit, in 1/256ths.
double FileWidth(double characters)
{
    constexpr double kDigitPixels = 7;
    constexpr double kPaddingPixels = 5;
    return std::floor((std::floor(characters * kDigitPixels + 0.5) + kPaddingPixels) / kDigitPixels * 256) /
           256;
}

// "_xHHHH_" at the start of `text`: what a spreadsheet reads as the character HHHH.
bool StartsWithCharacterEscape(std::string_view text)
{
    return text.size() >= 7 && text[0] == '_' && AsciiLower(text[1]) == 'x' && text[6] == '_' &&
           std::all_of(text.begin() + 2, text.begin() + 6, [](char c) { return AsciiHexDigit(c) >= 0; });
}

// A cell's UTF-8 text as the sheet's XML holds it: the markup characters as
// entities; the control characters XML cannot hold, and CR, which an XML
// reader would turn into LF, as the format's "_xHHHH_"; and a literal
// "_xHHHH_" with its underscore escaped, so that the text reads back as written.
void AppendCellText(std::string& xml, std::string_view text)
{
    std::size_t plain = 0;
    const auto flush = [&](std::size_t end) {
        xml.append(text.substr(plain, end - plain));
        plain = end + 1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        switch (byte) {
        case '&':
            flush(i);
            xml += "&amp;";
            break;
        case '<':
            flush(i);
            xml += "&lt;";
            break;
        case '>':
            flush(i);
            xml += "&gt;";
            break;
        case '_':
            if (StartsWithCharacterEscape(text.substr(i))) {
                flush(i);
                xml += "_x005F_";
            }
            break;
        case '\t':
        case '\n':
            break;
        default:
            if (byte < 0x20) {
                static constexpr char kDigits[] = "0123456789ABCDEF";
                flush(i);
                xml += "_x00";
                xml += kDigits[byte >> 4];
                xml += kDigits[byte & 15];
                xml += '_';
            }
        }
    }
    xml.append(text.substr(std::min(plain, text.size())));
}

// A text cell's <t> element, spaces at its ends kept.
void AppendTextElement(std::string& xml, std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    xml += !text.empty() && (isSpace(text.front()) || isSpace(text.back())) ? R"(<t xml:space="preserve">)"
                                                                            : "<t>";
    AppendCellText(xml, text);
    xml += "</t>";
}

// A text within a spreadsheet cell's length; most are far shorter in bytes alone.
bool FitsACell(std::string_view utf8)
{
    return utf8.size() <= kMaxCellCharacters ||
           static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
               return !IsUtf8Continuation(static_cast<unsigned char>(c));
           })) <= kMaxCellCharacters;
}

void AppendNumber(std::string& xml, unsigned value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    xml.append(digits, end);
}

// A cell's address, "E3", from its zero-based row and column (at most 26 columns).
void AppendAddress(std::string& xml, unsigned row, unsigned col)
{
    xml += static_cast<char>('A' + col);
    AppendNumber(xml, row + 1);
}

// An old cell of a changed row, shown as a comment on the new one.
struct Note
{
    unsigned row;
    unsigned col;
    std::string text; // UTF-8
};

} // namespace

struct WorkbookWriter::Book
{
    explicit Book(std::ostream& out) : zip(out) {}

    ZipArchive zip;
    std::string xml; // the open part's text not yet handed to the zip
    std::vector<Note> notes;

    void HandOn(bool always)
    {
        if (!always && xml.size() < kPartBlock)
            return;
        zip.Write(xml);
        xml.clear();
    }
};

bool IsWorkbookNumber(std::string_view cell)
{
    if (cell == "0")
        return true;
    std::string_view digits = cell;
    if (digits.starts_with('-'))
        digits.remove_prefix(1);
    // "-0" and "0012" would show as 0 and 12.
    constexpr std::size_t kExactDigits = 15;
    return !digits.empty() && digits.size() <= kExactDigits && digits.front() != '0' &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

WorkbookWriter::WorkbookWriter(std::ostream& out, bool withStatus) : status_(withStatus)
{
    try {
        book_ = std::make_unique<Book>(out);
        if (book_->zip.Failed()) {
            Fail("cannot write the output");
            return;
        }
        book_->xml.reserve(kPartBlock + kPartBlock / 4);
        // The package's relations and the workbook ahead of the sheet: tools
        // that tell a workbook from other zips by its first entries find them.
        ZipArchive& zip = book_->zip;
        zip.Add("_rels/.rels", kPackageRelations, kCompression);
        zip.Add("xl/workbook.xml", kWorkbook, kCompression);
        zip.Add("xl/_rels/workbook.xml.rels", kWorkbookRelations, kCompression);
        zip.Add("xl/styles.xml", kStyles, kCompression);
        zip.Begin(kSheetPart, kCompression);
        WriteHeader();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

WorkbookWriter::~WorkbookWriter() = default;

void WorkbookWriter::Fail(std::string failure)
{
    if (failure_.empty())
        failure_ = std::move(failure);
}

void WorkbookWriter::WriteHeader()
{
    std::string& xml = book_->xml;
    xml += kSheetHead;
    std::vector<std::string_view> captions;
    if (status_)
        captions.push_back(kStatusCaption);
    for (const ColumnName& name : kColumns)
        captions.push_back(name.Caption());

    xml += "<cols>";
    for (std::size_t i = 0; i < captions.size(); ++i) {
        double width = DisplayWidth(captions[i]) + 2;
        if (status_ && i == 0)
            width += 2;
        else
            width = std::max(width, ContentWidth(kColumns[i - (status_ ? 1 : 0)].column));
        const std::string number = std::to_string(i + 1);
        char stored[32];
        const auto end = std::to_chars(stored, stored + sizeof stored, FileWidth(width)).ptr;
        xml += R"(<col min=")" + number + R"(" max=")" + number + R"(" width=")" + std::string(stored, end) +
               R"(" customWidth="1"/>)";
    }
    xml += "</cols><sheetData><row r=\"1\">";
    for (std::size_t i = 0; i < captions.size(); ++i) {
        xml += R"(<c r=")";
        AppendAddress(xml, 0, static_cast<unsigned>(i));
        xml += R"(" s="1" t="inlineStr"><is>)";
        AppendTextElement(xml, captions[i]);
        xml += "</is></c>";
    }
    xml += "</row>";
}

void WorkbookWriter::Row(const CatalogueRow& row)
{
    DiffRow({}, row, nullptr);
}

void WorkbookWriter::DiffRow(std::string_view status, const CatalogueRow& row, const CatalogueRow* old)
{
    if (!failure_.empty())
        return;
    if (row_ >= kMaxRows)
        return Fail("more rows than a worksheet holds (1,048,575 below its header)");
    try {
        const unsigned line = row_++;
        std::string& xml = book_->xml;
        const auto cellStart = [&](unsigned col, Style style) {
            xml += R"(<c r=")";
            AppendAddress(xml, line, col);
            xml += '"';
            if (style != Style::Plain) {
                xml += R"( s=")";
                AppendNumber(xml, static_cast<unsigned>(style));
                xml += '"';
            }
        };
        const auto fits = [this](std::string_view utf8) {
            if (FitsACell(utf8))
                return true;
            Fail("a cell longer than a spreadsheet holds (32,767 characters)");
            return false;
        };
        // A catalogue's text is only ever text here, whatever it starts with.
        const auto textCell = [&](unsigned col, std::string_view utf8, Style style) {
            if (!fits(utf8))
                return;
            cellStart(col, style);
            xml += R"( t="inlineStr"><is>)";
            AppendTextElement(xml, utf8);
            xml += "</is></c>";
        };

        xml += R"(<row r=")";
        AppendNumber(xml, line + 1);
        xml += R"(">)";
        unsigned col = 0;
        if (status_)
            textCell(col++, status, Style::Plain);
        for (const ColumnName& name : kColumns) {
            const std::string& cell = row.cells[name.column];
            const bool changed = old != nullptr && old->cells[name.column] != cell;
            if (IsNumericColumn(name.column) && IsWorkbookNumber(cell)) {
                cellStart(col, changed ? Style::ChangedWhole : Style::Whole);
                xml += "><v>";
                xml += cell;
                xml += "</v></c>";
            } else {
                textCell(col, AnsiToUtf8(cell), changed ? Style::Changed : Style::Plain);
            }
            if (changed) {
                std::string was = AnsiToUtf8(old->cells[name.column]);
                if (fits(was))
                    book_->notes.push_back({line, col, std::move(was)});
            }
            ++col;
        }
        xml += "</row>";
        book_->HandOn(false);
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void WorkbookWriter::WriteParts()
{
    ZipArchive& zip = book_->zip;
    const std::vector<Note>& notes = book_->notes;
    std::string& xml = book_->xml;
    xml += "</sheetData>";
    if (!notes.empty())
        xml += kLegacyDrawing;
    xml += "</worksheet>";
    book_->HandOn(true);
    zip.End();

    // The content types last: only now is it known whether comments are among the parts.
    std::string types(kContentTypesHead);
    if (!notes.empty()) {
        types += kContentTypesOfComments;
        zip.Add("xl/worksheets/_rels/sheet1.xml.rels", kSheetRelations, kCompression);

        zip.Begin(kCommentsPart, kCompression);
        xml = kCommentsHead;
        for (const Note& note : notes) {
            xml += R"(<comment ref=")";
            AppendAddress(xml, note.row, note.col);
            xml += R"(" authorId="0"><text>)";
            AppendTextElement(xml, note.text);
            xml += "</text></comment>";
            book_->HandOn(false);
        }
        xml += kCommentsTail;
        book_->HandOn(true);

        zip.Begin(kNoteShapesPart, kCompression);
        xml = kNoteShapesHead;
        const std::size_t blocks = (kShapeBlock + notes.size()) / kShapeBlock;
        for (std::size_t block = 1; block <= blocks; ++block) {
            if (block > 1)
                xml += ',';
            xml += std::to_string(block);
        }
        xml += kNoteShapeType;
        unsigned shape = kShapeBlock;
        for (const Note& note : notes) {
            // Hidden until the pointer is over the cell, beside it as Excel places a note.
            xml += R"(<v:shape id="_x0000_s)";
            AppendNumber(xml, ++shape);
            xml +=
                R"(" type="#_x0000_t202" style="position:absolute;margin-left:59.25pt;margin-top:1.5pt;)"
                R"(width:108pt;height:59.25pt;z-index:1;visibility:hidden" fillcolor="#ffffe1" o:insetmode="auto">)"
                R"(<v:fill color2="#ffffe1"/><v:shadow on="t" color="black" obscured="t"/>)"
                R"(<v:path o:connecttype="none"/><v:textbox style="mso-direction-alt:auto">)"
                R"(<div style="text-align:left"></div></v:textbox><x:ClientData ObjectType="Note">)"
                R"(<x:MoveWithCells/><x:SizeWithCells/><x:Anchor>)";
            const unsigned top = note.row == 0 ? 0 : note.row - 1;
            xml += std::to_string(note.col + 1) + ", 15, " + std::to_string(top) + ", 10, " +
                   std::to_string(note.col + 3) + ", 15, " + std::to_string(top + 4) + ", 4";
            xml += R"(</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>)";
            AppendNumber(xml, note.row);
            xml += "</x:Row><x:Column>";
            AppendNumber(xml, note.col);
            xml += "</x:Column></x:ClientData></v:shape>";
            book_->HandOn(false);
        }
        xml += kNoteShapesTail;
        book_->HandOn(true);
    }
    types += kContentTypesTail;
    zip.Add(kContentTypesPart, types, kCompression);
}

std::string WorkbookWriter::Finish()
{
    if (book_ == nullptr)
        return failure_.empty() ? std::string("cannot write the output") : failure_;
    try {
        if (failure_.empty())
            WriteParts();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    ZipArchive& zip = book_->zip;
    const bool written = zip.Close();
    if (failure_.empty() && !written)
        Fail(zip.TooLarge() ? "a workbook over 4 GiB, more than its zip format holds here"
                            : "cannot write the output");
    return failure_;
}
