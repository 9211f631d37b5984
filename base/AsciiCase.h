#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// ASCII case folding, the one rule for every case-blind comparison of ours:
// sort keys, pattern replacement, header and cookie names, schemes, column
// names. Bytes outside A-Z and a-z, code page 936 lead and trail bytes among
// them, are never changed, whatever the C locale says.

constexpr char AsciiUpper(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

constexpr char AsciiLower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool AsciiEqualsNoCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// A hexadecimal digit's value, either case alike; -1 for any other byte.
constexpr int AsciiHexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = AsciiLower(c);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

inline std::string AsciiLowered(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), AsciiLower);
    return result;
}
