/*
 * Gathers a sheet's cell notes in memory while its rows are written, then turns them into two
 * parts of the package. The notes have to wait because the zip takes one open entry at a time, and
 * the sheet's entry is open while rows arrive. Once the last row is in, the sheet's XML gets its
 * link to the drawing and its part is ended; only then are the relations, the comments and the
 * shapes written. Both writers walk the same list, so each note yields one comment and one shape
 * for the same cell.
 */
#include "SheetNotes.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "CellAddress.h"
#include "CellText.h"

namespace {

constexpr std::string_view kCommentsHead =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<authors><author>velkor-catalogue</author></authors><commentList>)";
constexpr std::string_view kCommentsTail = "</commentList></comments>";

// The drawing's shapes are numbered from 1025 in blocks of 1024, which its
// head lists (idmap).
constexpr std::string_view kShapesHead =
    R"(<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" )"
    R"(xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data=")";
// Opens with the quote that closes the idmap's data attribute, so the block numbers must be
// appended between kShapesHead and this.
constexpr std::string_view kShapeType =
    R"("/></o:shapelayout><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" )"
    R"(path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/>)"
    R"(<v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>)";
constexpr std::string_view kShapesTail = "</xml>";
constexpr unsigned kShapeBlock = 1024;

// Hidden until the pointer is over the cell, beside it as Excel places a note.
constexpr std::string_view kShapeLook =
    R"(" type="#_x0000_t202" style="position:absolute;margin-left:59.25pt;margin-top:1.5pt;)"
    R"(width:108pt;height:59.25pt;z-index:1;visibility:hidden" fillcolor="#ffffe1" o:insetmode="auto">)"
    R"(<v:fill color2="#ffffe1"/><v:shadow on="t" color="black" obscured="t"/>)"
    R"(<v:path o:connecttype="none"/><v:textbox style="mso-direction-alt:auto">)"
    R"(<div style="text-align:left"></div></v:textbox><x:ClientData ObjectType="Note">)"
    R"(<x:MoveWithCells/><x:SizeWithCells/><x:Anchor>)";

} // namespace

void SheetNotes::Add(unsigned row, unsigned col, std::string utf8)
{
    notes_.push_back({row, col, std::move(utf8)});
}

// The id comes from the same declarations AddRelations() reads, so link and relation agree. The r:
// prefix relies on the sheet's root element declaring it.
void SheetNotes::AppendSheetLink(std::string& sheetXml) const
{
    sheetXml += R"(<legacyDrawing r:id=")";
    sheetXml += RelationId(Part::NoteShapes);
    sheetXml += R"("/>)";
}

void SheetNotes::WriteParts(WorkbookPackage& package) const
{
    package.AddRelations(Part::Sheet, {Part::NoteShapes, Part::Comments});
    WriteComments(package);
    WriteShapes(package);
}

void SheetNotes::WriteComments(WorkbookPackage& package) const
{
    package.Begin(Part::Comments);
    // Step() empties this string in place, so the reference stays good through the loop.
    std::string& xml = package.Text();
    xml += kCommentsHead;
    for (const Note& note : notes_) {
        // The text in a run, as Excel and LibreOffice write it: some readers
        // take a comment's text from its runs alone.
        xml += R"(<comment ref=")";
        AppendCellAddress(xml, note.row, note.col);
        xml += R"(" authorId="0"><text><r>)";
        AppendTextElement(xml, note.text);
        xml += "</r></text></comment>";
        package.Step();
    }
    xml += kCommentsTail;
    package.End();
}

void SheetNotes::WriteShapes(WorkbookPackage& package) const
{
    package.Begin(Part::NoteShapes);
    std::string& xml = package.Text();
    xml += kShapesHead;
    // The last shape's number divided by the block size, rounded down: 1023 notes end at 2047 and
    // need one block, 1024 end at 2048 and need two.
    const std::size_t blocks = (kShapeBlock + notes_.size()) / kShapeBlock;
    for (std::size_t block = 1; block <= blocks; ++block) {
        if (block > 1)
            xml += ',';
        AppendDecimal(xml, static_cast<unsigned>(block));
    }
    xml += kShapeType;
    // Raised before each use, so the first shape is 1025.
    unsigned shape = kShapeBlock;
    for (const Note& note : notes_) {
        xml += R"(<v:shape id="_x0000_s)";
        AppendDecimal(xml, ++shape);
        xml += kShapeLook;
        // The box's corners as column, pixel offset, row, pixel offset: from
        // beside the cell's right edge, four rows high.
        const unsigned top = note.row == 0 ? 0 : note.row - 1;
        // A note at row 5, column 2 gives 3, 15, 4, 10, 5, 15, 8, 4. Row 0 keeps top at 0, as an
        // unsigned 0 - 1 would wrap.
        const unsigned anchor[] = {note.col + 1, 15, top, 10, note.col + 3, 15, top + 4, 4};
        for (std::size_t i = 0; i < std::size(anchor); ++i) {
            if (i != 0)
                xml += ", ";
            AppendDecimal(xml, anchor[i]);
        }
        xml += R"(</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>)";
        // Row and column stay zero-based here, and name the cell whose comment this shape shows.
        AppendDecimal(xml, note.row);
        xml += "</x:Row><x:Column>";
        AppendDecimal(xml, note.col);
        xml += "</x:Column></x:ClientData></v:shape>";
        package.Step();
    }
    xml += kShapesTail;
    package.End();
}
