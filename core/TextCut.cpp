#include "TextCut.h"

#include <cstring>

namespace
{

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> StrToInt(std::string_view text)
{
    if (const auto zero = text.find('\0'); zero != std::string_view::npos)
        text = text.substr(0, zero);

    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size())
        return std::nullopt;

    // Accumulate the magnitude; anything past the limit fails, so it never
    // needs more than 33 bits.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = -1;
        if (hex)
            digit = HexDigit(text[i]);
        else if (text[i] >= '0' && text[i] <= '9')
            digit = text[i] - '0';
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
        if (value > limit)
            return std::nullopt;
    }

    // Hexadecimal reads the 32-bit pattern as signed first; negating the
    // smallest value wraps back onto itself.
    auto pattern = static_cast<std::uint32_t>(value);
    if (negative)
        pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
}

// Placeholder until the helpers land.
std::string CutBetween(std::string&, std::string_view, std::string_view) { return {}; }
std::string CutBetween(std::string_view&, std::string_view, std::string_view) { return {}; }
std::string ReplaceText(std::string_view s, std::string_view, std::string_view) { return std::string(s); }
std::string ValidDays(std::string_view) { return "-"; }
std::string FarmTypeName(std::string_view) { return "-"; }
std::string PastureTypeName(std::string_view) { return "-"; }
