#pragma once

#include <string>
#include <vector>

#include "WorkbookPackage.h"

// Notes (comments) on a sheet's cells, as diff's workbook shows a changed
// cell's old value: the comments part, and the VML drawing through which
// Excel shows them, which the comments part alone does not make.
class SheetNotes
{
public:
    // `utf8` on the cell at the zero-based `row` and `col`; in the order
    // of the sheet's cells.
    void Add(unsigned row, unsigned col, std::string utf8);
    bool Empty() const { return notes_.empty(); }

    // The sheet's link to the drawing, ahead of its end.
    void AppendSheetLink(std::string& sheetXml) const;
    // The sheet's relations to both parts and the parts themselves.
    void WriteParts(WorkbookPackage& package) const;

private:
    struct Note
    {
        unsigned row;
        unsigned col;
        std::string text;
    };

    void WriteComments(WorkbookPackage& package) const;
    void WriteShapes(WorkbookPackage& package) const;

    std::vector<Note> notes_;
};
