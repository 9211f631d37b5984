#include "CellText.h"

#include <algorithm>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "_xHHHH_" at the start of `text`: what a spreadsheet reads as the character HHHH.
bool StartsWithCharacterEscape(std::string_view text)
{
    return text.size() >= 7 && text[0] == '_' && (text[1] == 'x' || text[1] == 'X') && text[6] == '_' &&
           std::all_of(text.begin() + 2, text.begin() + 6, IsHexDigit);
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
        default:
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
