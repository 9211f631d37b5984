#pragma once

#include <string>
#include <string_view>

// A cell's UTF-8 text as a sheet's or a comment's XML holds it, so that a
// spreadsheet reads back the very text: the markup characters as entities;
// the characters XML 1.0 cannot hold (the C0 controls but tab and line feed,
// U+FFFE and U+FFFF), and CR, which an XML reader would turn into LF, in the
// format's "_xHHHH_" form (ECMA-376 Part 1, 22.9.2.19, ST_Xstring); and an
// underscore that would open that form in what is written ("_x0041_", or
// "_x0041" before a character written escaped) as "_x005F_". `utf8` is
// well-formed UTF-8.
void AppendCellText(std::string& xml, std::string_view utf8);

// A text's <t> element, spaces at its ends kept.
void AppendTextElement(std::string& xml, std::string_view utf8);
