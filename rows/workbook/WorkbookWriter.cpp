#include "WorkbookWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "AnsiText.h"
#include "CatalogueColumns.h"
#include "CellAddress.h"
#include "CellText.h"
#include "SheetNotes.h"
#include "Utf8Bytes.h"
#include "WorkbookPackage.h"

namespace {

// Excel's and LibreOffice's limits; past them rows or text would be lost.
constexpr unsigned kMaxRows = 1048576;
constexpr std::size_t kMaxCellCharacters = 32767;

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

// The frozen header row: the pane below it scrolls.
constexpr std::string_view kSheetHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
    R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
    R"(<selection pane="bottomLeft"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight="15"/>)";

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

// A text within a spreadsheet cell's length; most are far shorter in bytes alone.
bool FitsACell(std::string_view utf8)
{
    return utf8.size() <= kMaxCellCharacters ||
           static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
               return !IsUtf8Continuation(static_cast<unsigned char>(c));
           })) <= kMaxCellCharacters;
}

// The workbook's one sheet, by its relation.
std::string WorkbookXml()
{
    std::string xml =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        "\n"
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<bookViews><workbookView/></bookViews><sheets><sheet name="Sheet1" sheetId="1" r:id=")";
    xml += RelationId(Part::Sheet);
    xml += R"("/></sheets></workbook>)";
    return xml;
}

// What the workbook holds whether or not it has notes.
constexpr PartSet kBookParts{Part::Workbook, Part::Sheet, Part::Styles};

} // namespace

struct WorkbookWriter::Book
{
    explicit Book(std::ostream& out) : package(out) {}

    WorkbookPackage package;
    SheetNotes notes;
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
        WorkbookPackage& package = book_->package;
        if (package.Failed()) {
            Fail("cannot write the output");
            return;
        }
        // The package's relations and the workbook ahead of the sheet: tools
        // that tell a workbook from other zips by its first entries find them.
        package.AddRelations(Part::Package, kBookParts);
        package.Add(Part::Workbook, WorkbookXml());
        package.AddRelations(Part::Workbook, kBookParts);
        package.Add(Part::Styles, kStyles);
        package.Begin(Part::Sheet);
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
    std::string& xml = book_->package.Text();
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
        const auto number = static_cast<unsigned>(i + 1);
        char stored[32];
        const auto end = std::to_chars(stored, stored + sizeof stored, FileWidth(width)).ptr;
        xml += R"(<col min=")";
        AppendDecimal(xml, number);
        xml += R"(" max=")";
        AppendDecimal(xml, number);
        xml += R"(" width=")";
        xml.append(stored, static_cast<std::size_t>(end - stored));
        xml += R"(" customWidth="1"/>)";
    }
    xml += "</cols><sheetData><row r=\"1\">";
    for (std::size_t i = 0; i < captions.size(); ++i) {
        xml += R"(<c r=")";
        AppendCellAddress(xml, 0, static_cast<unsigned>(i));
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
        std::string& xml = book_->package.Text();
        const auto cellStart = [&](unsigned col, Style style) {
            xml += R"(<c r=")";
            AppendCellAddress(xml, line, col);
            xml += '"';
            if (style != Style::Plain) {
                xml += R"( s=")";
                AppendDecimal(xml, static_cast<unsigned>(style));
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
        AppendDecimal(xml, line + 1);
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
                    book_->notes.Add(line, col, std::move(was));
            }
            ++col;
        }
        xml += "</row>";
        book_->package.Step();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
}

void WorkbookWriter::WriteRest()
{
    WorkbookPackage& package = book_->package;
    const SheetNotes& notes = book_->notes;
    std::string& xml = package.Text();
    xml += "</sheetData>";
    if (!notes.Empty())
        notes.AppendSheetLink(xml);
    xml += "</worksheet>";
    package.End();
    if (!notes.Empty())
        notes.WriteParts(package);
}

std::string WorkbookWriter::Finish()
{
    if (book_ == nullptr)
        return failure_.empty() ? std::string("cannot write the output") : failure_;
    try {
        if (failure_.empty())
            WriteRest();
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    // Closed whatever failed, so that the stream is left with no open entry.
    try {
        std::string closed = book_->package.Close();
        if (!closed.empty())
            Fail(std::move(closed));
    } catch (const std::exception& error) {
        Fail(error.what());
    }
    return failure_;
}
