#include "CellText.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A character the XML holds as "_xHHHH_", and how many bytes of the text it takes.
struct Escaped
{
    unsigned character;
    std::size_t length;
};

// The character at the start of `text` when it is one XML 1.0 cannot hold or
// one an XML reader would change: the C0 controls but tab and line feed (CR
// would read as LF), and U+FFFE and U+FFFF (EF BF BE, EF BF BF). Office reads
// tab and line feed as they are and refuses them escaped ([MS-OI29500]
// 2.1.1747).
std::optional<Escaped> EscapedAtStart(std::string_view text)
{
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte < 0x20 && byte != '\t' && byte != '\n')
        return Escaped{byte, 1};
    if (byte == 0xEF && text.size() >= 3 && text[1] == '\xBF' && (text[2] == '\xBE' || text[2] == '\xBF'))
        return Escaped{text[2] == '\xBE' ? 0xFFFEu : 0xFFFFu, 3};
    return std::nullopt;
}

// True when the underscore `text` starts with would open an escape in what is
// written: a reader decodes "_x", four hexadecimal digits of either case and
// "_" as the character U+HHHH, and that closing "_" may be the text's own or
// an escape's. The standard writes the x in lower case, as Microsoft's notes
// on it do ([MS-OI29500] 2.1.1747, "_xHHHH_", "_x005f_"); LibreOffice's
// import (oox's decodeXString) and openpyxl (utils.escape.unescape) decode a
// lower-case x only, with hex digits of either case. "_X0041_" is therefore
// plain text and stays as it is.
bool OpensEscape(std::string_view text)
{
    return text.size() >= 7 && text[1] == 'x' &&
           std::all_of(text.begin() + 2, text.begin() + 6, IsHexDigit) &&
           (text[6] == '_' || EscapedAtStart(text.substr(6)).has_value());
}

// The bytes that may need more than themselves; every other byte is written as it is.
constexpr std::array<bool, 256> kMayEscape = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte)
        table[byte] = true;
    for (const char byte : std::string_view("&<>_\xEF"))
        table[static_cast<unsigned char>(byte)] = true;
    return table;
}();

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
        if (!kMayEscape[static_cast<unsigned char>(text[i])])
            continue;
        std::string_view entity;
        std::optional<Escaped> escaped;
        switch (text[i]) {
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
            if (!OpensEscape(text.substr(i)))
                continue;
            escaped = Escaped{'_', 1};
            break;
        default:
            escaped = EscapedAtStart(text.substr(i));
            if (!escaped)
                continue;
        }
        xml.append(text.substr(plain, i - plain));
        if (escaped) {
            AppendCharacterEscape(xml, escaped->character);
            i += escaped->length - 1;
        } else {
            xml += entity;
        }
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
