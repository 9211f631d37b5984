#pragma once

// A slow, plain reading of a cell's text from a workbook's XML as a
// spreadsheet reads it: first the XML 1.0 layer, then the escapes of
// ECMA-376 Part 1, 22.9.2.19 (ST_Xstring). Walked one character at a time;
// nothing calls into the writers it checks.

#include <string>
#include <string_view>

// The text of character data, `xml` being the UTF-8 between a <t> element's
// tags, or why it is no well-formed character data.
struct CellTextReading
{
    std::string text;  // UTF-8; a decoded surrogate as its three bytes
    std::string fault; // "" when well-formed
};

// In order: the UTF-8 decoded to characters, each of which must be a Char of
// XML 1.0 (2.2); no "<" and no "]]>" (2.4); line ends normalised, CR LF and a
// lone CR to LF (2.11); the predefined entities and character references
// (4.1, 4.6); then each "_xHHHH_" (a lower-case x, four hex digits of either
// case) read left to right as the character U+HHHH, what it gives never
// read again.
CellTextReading ReadWorkbookCellText(std::string_view xml);

// A Char of XML 1.0 (2.2): tab, LF, CR, U+0020-U+D7FF, U+E000-U+FFFD and
// U+10000-U+10FFFF.
bool IsXmlCharacter(char32_t character);
