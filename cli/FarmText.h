#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "InputBuffer.h"

// A farm text converted to code page 936, exactly as Utf8ToAnsi converts it
// whole (all or nothing).
struct ConvertedText
{
    InputBuffer bytes;
    std::size_t size = 0;

    std::string_view Text() const { return {bytes.Data(), size}; }
};

// Utf8ToAnsi's result, or nothing where it gives "" for a text that is not
// empty (the text is rejected). The text is converted in pieces of about
// `pieceSize` bytes, each ending before an ASCII byte: no character spans such
// a point, and the conversion keeps no state from one character to the next, so
// the pieces convert to the same bytes as the whole, while each piece's result
// stays small enough to be made in memory the process has already touched.
std::optional<ConvertedText> ConvertFarmText(std::string_view utf8, std::size_t pieceSize = 1 << 20);
