#pragma once

#include <string>

// Appends one UTF-16 code unit as UTF-8 (one to three bytes). Surrogate halves
// are written as their own three-byte forms, as the lenient decoder reads them.
inline void AppendUtf8(std::string& out, char16_t unit)
{
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | (unit >> 6));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (unit >> 12));
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}

inline std::string EncodeUtf8(char16_t unit)
{
    std::string out;
    AppendUtf8(out, unit);
    return out;
}
