#pragma once

#include <string>
#include <string_view>

// Bytes as lowercase hexadecimal digits, two a byte and nothing between them,
// as Python's bytes.hex() writes them: the form a test compares a Python
// reader's bytes in, and a readable form of code page bytes in a failure.
inline std::string Hex(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}
