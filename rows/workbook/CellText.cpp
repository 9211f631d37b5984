#include "CellText.h"

#include <algorithm>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// What a reader decodes as the character U+HHHH: "_x", four hexadecimal
// digits of either case and "_". The standard writes the x in lower case;
// Microsoft's notes on it ([MS-OI29500] 2.1.1747) take the form as written,
// and LibreOffice's import (oox's decodeXString) and openpyxl
// (utils.escape.unescape) decode a lower-case x only, with hex digits of
// either case. "_X0041_" is therefore plain text and stays as it is.
bool StartsWithCharacterEscape(std::string_view text)
{
    return text.size() >= 7 && text[0] == '_' && text[1] == 'x' && text[6] == '_' &&
           std::all_of(text.begin() + 2, text.begin() + 6, IsHexDigit);
}

// U+FFFE or U+FFFF, the two characters of the Basic Multilingual Plane
// beyond the surrogates that XML excludes, as UTF-8 (EF BF BE, EF BF BF).
bool StartsWithNonCharacter(std::string_view text)
{
    return text.size() >= 3 && text[0] == '\xEF' && text[1] == '\xBF' &&
           (text[2] == '\xBE' || text[2] == '\xBF');
}

void AppendCharacterEscape(std::string& xml, unsigned character)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    xml += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        xml += kDigits[(character >> shift) & 15];
    xml += '_';
}

} // namespace

void AppendCellText(std::string& xml, std::string_view text)
{
    std::size_t plain = 0; // where the text not yet appended starts
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::string_view entity;
        unsigned character = byte;
        std::size_t length = 1;
        switch (byte) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '_':
            if (!StartsWithCharacterEscape(text.substr(i)))
                continue;
            break;
        case 0xEF:
            if (!StartsWithNonCharacter(text.substr(i)))
                continue;
            character = text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF;
            length = 3;
            break;
        default:
            // Office reads tab and line feed as they are and refuses them
            // escaped ([MS-OI29500] 2.1.1747).
            if (byte >= 0x20 || byte == '\t' || byte == '\n')
                continue;
        }
        xml.append(text.substr(plain, i - plain));
        if (entity.empty())
            AppendCharacterEscape(xml, character);
        else
            xml += entity;
        i += length - 1;
        plain = i + 1;
    }
    xml.append(text.substr(plain));
}

void AppendTextElement(std::string& xml, std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    xml += !text.empty() && (isSpace(text.front()) || isSpace(text.back())) ? R"(<t xml:space="preserve">)"
                                                                            : "<t>";
    AppendCellText(xml, text);
    xml += "</t>";
}
