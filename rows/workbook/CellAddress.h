#pragma once

#include <charconv>
#include <string>

// A number in decimal digits, as the sheet's and its parts' XML write rows,
// columns and shape numbers.
inline void AppendDecimal(std::string& xml, unsigned value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    xml.append(digits, static_cast<std::size_t>(end - digits));
}

// A cell's address, "E3", from its zero-based row and column (at most 26
// columns).
inline void AppendCellAddress(std::string& xml, unsigned row, unsigned col)
{
    xml += static_cast<char>('A' + col);
    AppendDecimal(xml, row + 1);
}
