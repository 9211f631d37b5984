// The workbook read back by a real spreadsheet reader (openpyxl): every cell's
// value and type for hostile catalogue cells, the header's look, and diff's
// changed cells with their old values.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "CellText.h"
#include "CommandLines.h"
#include "HexText.h"
#include "ScratchFolder.h"
#include "ShellQuote.h"
#include "TestRows.h"
#include "WorkbookTextReference.h"
#include "WorkbookWriter.h"

namespace {

namespace fs = std::filesystem;

// A workbook's path in a fresh folder, removed with it.
class WorkbookFile
{
public:
    std::string Path() const { return folder_.File("rows.xlsx").string(); }
    std::string Folder() const { return folder_.Path().string(); }

    // What read_workbook.py prints, one entry a line.
    std::set<std::string> ReadBack() const
    {
        const std::vector<std::string> lines = CommandLines(
            Quoted(VELKOR_SYSTEM_PYTHON) + " " + Quoted(VELKOR_READ_WORKBOOK) + " " + Quoted(Path()));
        return {lines.begin(), lines.end()};
    }

private:
    ScratchFolder folder_{"velkor-workbook-"};
};

#ifndef _WIN32

std::string Where(int row, int col)
{
    return std::to_string(row) + " " + std::to_string(col);
}

std::string TextLine(int row, int col, std::string_view utf8)
{
    return "cell " + Where(row, col) + " s str " + Hex(utf8);
}

std::string NumberLine(int row, int col, std::string_view number)
{
    return "cell " + Where(row, col) + " n int " + std::string(number);
}

// One catalogue cell in one column and how the workbook must hold it.
struct HostileCell
{
    CatalogueRow::Column column;
    std::string cell;     // code page 936, as the catalogue holds it
    bool number;          // a number cell, else text
    std::string expected; // the text (UTF-8) or the number as Python prints it
};

TEST(WorkbookWriterTest, EveryCellReadsBackAsTheCatalogueHoldsIt)
{
    const std::vector<HostileCell> cases = {
        // Formulas and what starts one, in text and numeric columns: text.
        {CatalogueRow::ItemName, "=1+1", false, "=1+1"},
        {CatalogueRow::ItemName, "+1", false, "+1"},
        {CatalogueRow::ItemName, "@SUM(1)", false, "@SUM(1)"},
        {CatalogueRow::ItemName, "  =1+1", false, "  =1+1"},
        {CatalogueRow::SuitSeries, "\t=1", false, "\t=1"},
        {CatalogueRow::SuitSeries, "a\rb\r\n", false, "a\rb\r\n"},
        {CatalogueRow::Price, "=1+1", false, "=1+1"},
        {CatalogueRow::Price, "-1.5", false, "-1.5"},
        {CatalogueRow::Price, "-1e3", false, "-1e3"},
        {CatalogueRow::ItemName, "-1.5", false, "-1.5"},
        // Quotes, the spreadsheet's own escapes and text that only looks numeric.
        {CatalogueRow::ItemName, "say \"hi\" 'x", false, "say \"hi\" 'x"},
        {CatalogueRow::ItemName, "'=1", false, "'=1"},
        {CatalogueRow::ItemName, "_x0041_ & <b>", false, "_x0041_ & <b>"},
        // No escape with a capital X; an escape with hex digits of both cases.
        {CatalogueRow::ItemName, "_X0041_", false, "_X0041_"},
        {CatalogueRow::ItemName, "_x00aF_x", false, "_x00aF_x"},
        {CatalogueRow::ItemName, "\x01\x1f", false, "\x01\x1f"},
        {CatalogueRow::ItemName, "0012", false, "0012"},
        {CatalogueRow::ItemName, "12", false, "12"},
        // Chinese, a trail byte that is an ASCII letter among them (癮 B0 61).
        {CatalogueRow::ItemName, "\xB0\x61\xB0\x41 \xB1\xB3\xBE\xB0", false, "癮癆 背景"},
        // Numeric columns: a number only where a spreadsheet holds it exactly.
        {CatalogueRow::Price, "0012", false, "0012"},
        {CatalogueRow::Price, "0", true, "0"},
        {CatalogueRow::Price, "-0", false, "-0"},
        {CatalogueRow::Price, "-7", true, "-7"},
        {CatalogueRow::Price, " 7", false, " 7"},
        {CatalogueRow::Id, "123456789012345", true, "123456789012345"},
        {CatalogueRow::Id, "-123456789012345", true, "-123456789012345"},
        {CatalogueRow::Id, "1234567890123456", false, "1234567890123456"},
        {CatalogueRow::Id, "12345678901234567890", false, "12345678901234567890"},
        {CatalogueRow::ValidDays, "-", false, "-"},
        {CatalogueRow::Experience, "0x10", false, "0x10"},
    };

    WorkbookFile file;
    std::ofstream out(file.Path(), std::ios::binary);
    WorkbookWriter writer(out, false);
    for (const HostileCell& hostile : cases) {
        CatalogueRow row = MakeRow({.id = "1"});
        row.cells[hostile.column] = hostile.cell;
        writer.Row(row);
    }
    ASSERT_EQ(writer.Finish(), "");

    const std::set<std::string> lines = file.ReadBack();
    EXPECT_TRUE(lines.contains("sheets 1"));
    EXPECT_TRUE(lines.contains("freeze A2"));
    for (int col = 0; col < CatalogueRow::kColumnCount; ++col) {
        EXPECT_TRUE(lines.contains(TextLine(0, col, CatalogueRow::kCaptions[col])));
        EXPECT_TRUE(lines.contains("bold " + Where(0, col)));
    }
    std::size_t cells = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        CatalogueRow row = MakeRow({.id = "1"});
        row.cells[cases[i].column] = cases[i].cell;
        for (int col = 0; col < CatalogueRow::kColumnCount; ++col) {
            const bool hostile = col == cases[i].column;
            const std::string expected = hostile ? (cases[i].number ? NumberLine(line, col, cases[i].expected)
                                                                    : TextLine(line, col, cases[i].expected))
                                         : IsNumericColumn(static_cast<CatalogueRow::Column>(col))
                                             ? NumberLine(line, col, row.cells[col])
                                             : TextLine(line, col, AnsiToUtf8(row.cells[col]));
            EXPECT_TRUE(lines.contains(expected))
                << "case " << i << " (" << cases[i].expected << "), column " << col << ": " << expected;
            ++cells;
        }
    }
    // Numbers shown whole, not as 1.23457E+14.
    EXPECT_TRUE(lines.contains("format 23 0 0"));
    // Nothing else: no formula, no stray cell, nothing filled or bold below the header.
    const std::size_t headerLines = 2 * CatalogueRow::kColumnCount;
    std::size_t others = 0;
    for (const std::string& line : lines)
        others += line.starts_with("cell ") || line.starts_with("bold ") || line.starts_with("fill ") ||
                  line.starts_with("comment ");
    EXPECT_EQ(others, headerLines + cells);
}

TEST(WorkbookWriterTest, ColumnsAreWideEnoughForTheirCaptions)
{
    WorkbookFile file;
    std::ofstream out(file.Path(), std::ios::binary);
    WorkbookWriter writer(out, false);
    ASSERT_EQ(writer.Finish(), "");
    const std::set<std::string> lines = file.ReadBack();
    // 有效期(天): three Chinese characters and three ASCII ones.
    const auto width = [&lines](char letter) {
        const std::string lead = std::string("width ") + letter + " ";
        for (const std::string& line : lines)
            if (line.starts_with(lead))
                return std::stod(line.substr(lead.size()));
        return 0.0;
    };
    EXPECT_GE(width('G'), 9.0);
    EXPECT_GE(width('B'), 8.0);
    EXPECT_GE(width('D'), 8.0);
}

TEST(WorkbookWriterTest, DiffMarksChangedCellsWithTheirOldValues)
{
    WorkbookFile file;
    std::ofstream out(file.Path(), std::ios::binary);
    WorkbookWriter writer(out, true);
    const CatalogueRow added = MakeRow({.id = "7", .price = "100"});
    const CatalogueRow old = MakeRow({.id = "8", .itemName = "\xB0\x61", .price = "=1"});
    const CatalogueRow changed = MakeRow({.id = "8", .itemName = "\xB0\x41", .price = "200"});
    writer.DiffRow("added", added, nullptr);
    writer.DiffRow("changed", changed, &old);
    ASSERT_EQ(writer.Finish(), "");

    const std::set<std::string> lines = file.ReadBack();
    EXPECT_TRUE(lines.contains(TextLine(0, 0, "状态")));
    EXPECT_TRUE(lines.contains(TextLine(0, 1, CatalogueRow::kCaptions[0])));
    EXPECT_TRUE(lines.contains(TextLine(1, 0, "added")));
    EXPECT_TRUE(lines.contains(NumberLine(1, 5, "100")));
    EXPECT_TRUE(lines.contains(TextLine(2, 0, "changed")));
    EXPECT_TRUE(lines.contains(TextLine(2, 4, "癆")));
    EXPECT_TRUE(lines.contains(NumberLine(2, 5, "200")));
    EXPECT_TRUE(lines.contains("comment 2 4 " + Hex("癮")));
    EXPECT_TRUE(lines.contains("comment 2 5 " + Hex("=1")));
    EXPECT_TRUE(lines.contains("runs 2 4 " + Hex("癮")));
    EXPECT_TRUE(lines.contains("runs 2 5 " + Hex("=1")));
    EXPECT_TRUE(lines.contains("fill 2 4"));
    EXPECT_TRUE(lines.contains("fill 2 5"));
    std::size_t marks = 0;
    for (const std::string& line : lines)
        marks += line.starts_with("fill ") || line.starts_with("comment ") || line.starts_with("runs ");
    EXPECT_EQ(marks, 6u);
}

#endif

TEST(WorkbookWriterTest, FailuresAreReportedNotThrown)
{
    WorkbookFile file;
    {
        std::ofstream out(fs::path(file.Folder()) / "no such folder" / "rows.xlsx", std::ios::binary);
        WorkbookWriter writer(out, false);
        writer.Row(MakeRow({.id = "1"}));
        EXPECT_EQ(writer.Finish(), "cannot write the output");
    }
    {
        std::ofstream out(file.Path(), std::ios::binary);
        WorkbookWriter writer(out, false);
        writer.Row(MakeRow({.id = "1", .itemName = std::string(40000, 'a')}));
        writer.Row(MakeRow({.id = "2"}));
        EXPECT_EQ(writer.Finish(), "a cell longer than a spreadsheet holds (32,767 characters)");
    }
    // The old value of a changed cell too, which its comment would hold.
    {
        std::ofstream out(file.Path(), std::ios::binary);
        WorkbookWriter writer(out, true);
        const CatalogueRow old = MakeRow({.id = "1", .itemName = std::string(40000, 'a')});
        writer.DiffRow("changed", MakeRow({.id = "1"}), &old);
        EXPECT_EQ(writer.Finish(), "a cell longer than a spreadsheet holds (32,767 characters)");
    }
}

// The sheet's XML of a cell's text: escaped exactly where a reader would
// otherwise read another text, and read back whole by the standard's rules.
TEST(WorkbookWriterTest, CellTextEscapesExactlyWhatReadersDecode)
{
    const struct
    {
        std::string text;
        std::string xml;
    } cases[] = {
        {"", ""},
        {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
        {"_x0041_", "_x005F_x0041_"},
        {"_x00aF_", "_x005F_x00aF_"},
        {"__x0041__", "__x005F_x0041__"},
        // Readers decode a lower-case x only, and four hex digits closed by "_".
        {"_X0041_", "_X0041_"},
        // An escape's own underscore would close a literal "_xHHHH".
        {"_x004f\x01 _x0041\r", "_x005F_x004f_x0001_ _x005F_x0041_x000D_"},
        {"_x00G1_ _x0041 _x041_", "_x00G1_ _x0041 _x041_"},
        // CR would read as LF; tab and LF stay.
        {"a\r\nb\tc", "a_x000D_\nb\tc"},
        {std::string("\0\x01\x1f\x7f", 4), "_x0000__x0001__x001F_\x7f"},
        // U+FFFE and U+FFFF are no XML characters; U+FFFD and U+10000 are.
        {"\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD\xF0\x90\x80\x80",
         "_xFFFE__xFFFF_\xEF\xBF\xBD\xF0\x90\x80\x80"},
    };
    for (const auto& [text, xml] : cases) {
        std::string written;
        AppendCellText(written, text);
        EXPECT_EQ(written, xml) << text;
        const CellTextReading reading = ReadWorkbookCellText(written);
        EXPECT_EQ(reading.fault, "") << text;
        EXPECT_EQ(reading.text, text);
    }
}

TEST(WorkbookWriterTest, NumbersAreIntegersASpreadsheetHoldsExactly)
{
    for (const std::string_view cell : {"0", "7", "-7", "999999999999999", "-999999999999999"})
        EXPECT_TRUE(IsWorkbookNumber(cell)) << cell;
    for (const std::string_view cell :
         {"", "-", "-0", "00", "0012", "1000000000000000", "1.5", "-1e3", " 1", "1 ", "+1", "0x10", "--1"})
        EXPECT_FALSE(IsWorkbookNumber(cell)) << cell;
}

} // namespace
