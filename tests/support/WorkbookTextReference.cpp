/*
 * Reads a cell's character data in whole passes, each working on the full result of the one
 * before, and encodes the outcome back to UTF-8. The text is held as code points in between, so
 * indices count characters, not bytes. The order of the passes decides the result, because a later
 * pass sees what an earlier one produced. The first fault ends the reading with an empty text and
 * a reason.
 */
#include "WorkbookTextReference.h"

#include <optional>

namespace {

// The characters of well-formed UTF-8, or nothing.
std::optional<std::u32string> DecodeUtf8Plainly(std::string_view bytes)
{
    std::u32string characters;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t value = 0;
        // The smallest value that needs this length; a smaller one is an overlong form.
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC0 && lead < 0xE0) {
            length = 2;
            value = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            value = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF8) {
            length = 4;
            value = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte (0x80 to 0xBF) in lead position, or 0xF8 and above.
            return std::nullopt;
        }
        // Keeps the reads of bytes[i + k] below inside the input when a sequence is cut short.
        if (i + length > bytes.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF)
                return std::nullopt;
            // Each continuation byte adds six bits: E4 BD A0 goes 4, 4 * 64 + 0x3D = 317, 317 * 64
            // + 0x20 = 0x4F60.
            value = value * 64 + (next & 0x3F);
        }
        // C0 80 yields 0, below 0x80, and is refused; so is ED A0 80, which yields the surrogate
        // 0xD800.
        if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return std::nullopt;
        characters.push_back(value);
        i += length;
    }
    return characters;
}

// Surrogates too, as three bytes, so that a decoded half shows as a difference.
std::string EncodeUtf8Plainly(const std::u32string& characters)
{
    std::string bytes;
    for (const char32_t c : characters) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

int HexValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

bool StartsWith(const std::u32string& text, std::size_t at, std::u32string_view what)
{
    // A tail shorter than what compares unequal, so no length check is needed, but at must not
    // exceed the text's size, or compare throws.
    return text.compare(at, what.size(), what) == 0;
}

// A reference's characters between "&" and ";", or nothing when XML knows no such reference.
std::optional<char32_t> ResolveReference(const std::u32string& name)
{
    if (name == U"amp")
        return U'&';
    if (name == U"lt")
        return U'<';
    if (name == U"gt")
        return U'>';
    if (name == U"quot")
        return U'"';
    if (name == U"apos")
        return U'\'';
    if (name.size() < 2 || name[0] != U'#')
        return std::nullopt;
    // Only a lower-case x marks hex; "#X41" is read as decimal and fails at the X.
    const bool hex = name[1] == U'x';
    const std::size_t first = hex ? 2 : 1;
    // "#x" with no digits would otherwise pass as the value 0.
    if (first == name.size())
        return std::nullopt;
    char32_t value = 0;
    for (std::size_t i = first; i < name.size(); ++i) {
        const int digit = hex ? HexValue(name[i])
                              : (name[i] >= '0' && name[i] <= '9' ? static_cast<int>(name[i] - '0') : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        // Checked after every digit, so a long run of digits cannot wrap around to a valid value.
        if (value > 0x10FFFF)
            return std::nullopt;
    }
    // Refuses "&#0;" and "&#xD800;", although the escape "_xD800_" is accepted in the later pass.
    if (!IsXmlCharacter(value))
        return std::nullopt;
    return value;
}

} // namespace

bool IsXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

CellTextReading ReadWorkbookCellText(std::string_view xml)
{
    const std::optional<std::u32string> raw = DecodeUtf8Plainly(xml);
    if (!raw)
        return {{}, "not UTF-8"};
    // Runs before references are resolved, so "&lt;" passes where a bare "<" does not.
    for (std::size_t i = 0; i < raw->size(); ++i) {
        if (!IsXmlCharacter((*raw)[i]))
            return {{}, "a character XML 1.0 forbids at character " + std::to_string(i)};
        if ((*raw)[i] == U'<')
            return {{}, "a '<' in character data"};
        if (StartsWith(*raw, i, U"]]>"))
            return {{}, "\"]]>\" in character data"};
    }

    std::u32string lines;
    for (std::size_t i = 0; i < raw->size(); ++i) {
        if ((*raw)[i] == U'\r') {
            lines += U'\n';
            // Skips the LF of a CR LF pair, which then counts as one line end: CR LF CR becomes
            // two LFs.
            if (i + 1 < raw->size() && (*raw)[i + 1] == U'\n')
                ++i;
        } else {
            lines += (*raw)[i];
        }
    }

    // Line ends are already settled, so a CR written as "&#13;" stays a CR.
    std::u32string parsed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != U'&') {
            parsed += lines[i];
            continue;
        }
        // Takes the nearest ";" however far off, so "& b;" is reported as an unknown reference,
        // not as a stray "&".
        const std::size_t end = lines.find(U';', i);
        if (end == std::u32string::npos)
            return {{}, "a '&' that opens no reference"};
        const std::optional<char32_t> character = ResolveReference(lines.substr(i + 1, end - i - 1));
        if (!character)
            return {{}, "a reference XML does not know"};
        parsed += *character;
        // Goes on after the ";" without looking at the added character again: "&amp;lt;" gives the
        // text "&lt;".
        i = end;
    }

    std::u32string text;
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        // The length test comes first and keeps parsed[i + 6] in range. An underscore that came
        // from a reference counts too: "&#95;x0041_" ends as "A".
        if (i + 7 <= parsed.size() && parsed[i] == U'_' && parsed[i + 1] == U'x' && parsed[i + 6] == U'_' &&
            HexValue(parsed[i + 2]) >= 0 && HexValue(parsed[i + 3]) >= 0 && HexValue(parsed[i + 4]) >= 0 &&
            HexValue(parsed[i + 5]) >= 0) {
            text += static_cast<char32_t>(HexValue(parsed[i + 2]) * 4096 + HexValue(parsed[i + 3]) * 256 +
                                          HexValue(parsed[i + 4]) * 16 + HexValue(parsed[i + 5]));
            // With the loop's own step this passes all seven characters, so "_x005F_x0041_" gives
            // "_x0041_": the decoded underscore opens no new escape.
            i += 6;
        } else {
            text += parsed[i];
        }
    }
    // Two escapes that form a surrogate pair are not joined; they come out as six bytes.
    return {EncodeUtf8Plainly(text), {}};
}
