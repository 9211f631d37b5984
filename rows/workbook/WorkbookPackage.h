#pragma once

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

#include "ZipArchive.h"

// The parts a workbook's package may hold. Each is declared once, in
// WorkbookPackage.cpp: its name, its content type, and its owner with the
// type of the relation by which the owner points at it; [Content_Types].xml
// and every relations part are written from that declaration.
enum class Part : unsigned
{
    Package, // the package itself, the workbook's owner; no part of its own
    Workbook,
    Sheet,
    Styles,
    NoteShapes, // the VML drawing through which Excel shows the comments
    Comments,
};

class PartSet
{
public:
    constexpr PartSet(std::initializer_list<Part> parts)
    {
        for (const Part part : parts)
            bits_ |= Bit(part);
    }
    constexpr bool Has(Part part) const { return (bits_ & Bit(part)) != 0; }
    constexpr void Add(Part part) { bits_ |= Bit(part); }

private:
    static constexpr unsigned Bit(Part part) { return 1u << static_cast<unsigned>(part); }
    unsigned bits_ = 0;
};

// The id by which its owner's relations name `part` ("rId2"), for the XML
// that refers to it.
std::string RelationId(Part part);

// A workbook's package written into a zip on a seekable stream, one part
// after another; a part may be written in pieces, which are compressed as
// they come.
class WorkbookPackage final
{
public:
    // Writes from where `out` stands; `out` outlives the package.
    explicit WorkbookPackage(std::ostream& out);

    // The stream cannot be written or sought.
    bool Failed() const { return zip_.Failed(); }

    void Add(Part part, std::string_view xml);
    // A part in pieces: Begin(), then each piece appended to Text() and
    // followed by Step(), which hands the text on once a block has gathered;
    // End().
    void Begin(Part part);
    std::string& Text() { return text_; }
    void Step();
    void End();

    // The relations part of `owner`: its relations to those of its parts
    // that `parts` holds, which the package holds in the end.
    void AddRelations(Part owner, PartSet parts);

    // [Content_Types].xml for the parts added, last, as it is the one part
    // that must know them all; then the zip's directory. "" once all of it
    // is written, else the failure's line.
    std::string Close();

private:
    void HandOn();

    ZipArchive zip_;
    std::string text_; // the open part's text not yet handed to the zip
    PartSet added_{};
};
