#include "WorkbookPackage.h"

#include <algorithm>
#include <array>

namespace {

// zlib's fastest level: the sheet is most of a workbook's bytes and of its
// time, and a catalogue's rows compress to a tenth of their text even so.
constexpr int kCompression = 1;
// A part's text goes to the zip in blocks of about this size.
constexpr std::size_t kPartBlock = 256 * 1024;

struct PartDeclaration
{
    Part part;
    std::string_view name; // in the package, without the leading '/'
    std::string_view contentType;
    Part owner;
    std::string_view relationType;
};

// In the order of their relation ids under each owner (rId1, rId2 ...).
constexpr std::array<PartDeclaration, 5> kParts{{
    {Part::Workbook, "xl/workbook.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", Part::Package,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"},
    {Part::Sheet, "xl/worksheets/sheet1.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml", Part::Workbook,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"},
    {Part::Styles, "xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
     Part::Workbook, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles"},
    {Part::NoteShapes, "xl/drawings/vmlDrawing1.vml",
     "application/vnd.openxmlformats-officedocument.vmlDrawing", Part::Sheet,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing"},
    {Part::Comments, "xl/comments1.xml",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml", Part::Sheet,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"},
}};

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

const PartDeclaration& Declaration(Part part)
{
    return *std::find_if(kParts.begin(), kParts.end(),
                         [part](const PartDeclaration& declared) { return declared.part == part; });
}

std::string_view NameOf(Part part)
{
    return part == Part::Package ? std::string_view() : Declaration(part).name;
}

// The folder a part stands in, with its trailing '/'; "" for the package's root.
std::string_view FolderOf(std::string_view name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
}

// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for the package.
std::string RelationsPartName(Part owner)
{
    const std::string_view name = NameOf(owner);
    const std::string_view folder = FolderOf(name);
    std::string relations(folder);
    relations += "_rels/";
    relations += name.substr(folder.size());
    relations += ".rels";
    return relations;
}

// A relation's target, relative to its owner's folder as Excel writes them:
// "worksheets/sheet1.xml" from the workbook, "../comments1.xml" from the sheet.
std::string RelativeTarget(Part owner, Part part)
{
    std::string_view folder = FolderOf(NameOf(owner));
    const std::string_view name = NameOf(part);
    std::string target;
    while (!name.starts_with(folder)) {
        target += "../";
        folder = FolderOf(folder.substr(0, folder.size() - 1));
    }
    target += name.substr(folder.size());
    return target;
}

} // namespace

std::string RelationId(Part part)
{
    const Part owner = Declaration(part).owner;
    std::size_t number = 0;
    for (const PartDeclaration& declared : kParts) {
        number += declared.owner == owner;
        if (declared.part == part)
            break;
    }
    return "rId" + std::to_string(number);
}

WorkbookPackage::WorkbookPackage(std::ostream& out) : zip_(out)
{
    text_.reserve(kPartBlock + kPartBlock / 4);
}

void WorkbookPackage::Add(Part part, std::string_view xml)
{
    zip_.Add(NameOf(part), xml, kCompression);
    added_.Add(part);
}

void WorkbookPackage::Begin(Part part)
{
    zip_.Begin(NameOf(part), kCompression);
    added_.Add(part);
    text_.clear();
}

void WorkbookPackage::Step()
{
    if (text_.size() >= kPartBlock)
        HandOn();
}

void WorkbookPackage::End()
{
    HandOn();
    zip_.End();
}

void WorkbookPackage::HandOn()
{
    zip_.Write(text_);
    text_.clear();
}

void WorkbookPackage::AddRelations(Part owner, PartSet parts)
{
    std::string xml(kXmlDeclaration);
    xml += R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const PartDeclaration& declared : kParts) {
        if (declared.owner != owner || !parts.Has(declared.part))
            continue;
        xml += R"(<Relationship Id=")";
        xml += RelationId(declared.part);
        xml += R"(" Type=")";
        xml += declared.relationType;
        xml += R"(" Target=")";
        xml += RelativeTarget(owner, declared.part);
        xml += R"("/>)";
    }
    xml += "</Relationships>";
    zip_.Add(RelationsPartName(owner), xml, kCompression);
}

std::string WorkbookPackage::Close()
{
    std::string xml(kXmlDeclaration);
    xml +=
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)";
    for (const PartDeclaration& declared : kParts) {
        if (!added_.Has(declared.part))
            continue;
        // An XML part by its name; the drawing by its extension, as Excel
        // declares VML.
        if (declared.name.ends_with(".xml")) {
            xml += R"(<Override PartName="/)";
            xml += declared.name;
        } else {
            xml += R"(<Default Extension=")";
            xml += declared.name.substr(declared.name.rfind('.') + 1);
        }
        xml += R"(" ContentType=")";
        xml += declared.contentType;
        xml += R"("/>)";
    }
    xml += "</Types>";
    zip_.Add("[Content_Types].xml", xml, kCompression);

    if (zip_.Close())
        return {};
    return zip_.TooLarge() ? "a workbook over 4 GiB, more than its zip format holds here"
                           : "cannot write the output";
}
