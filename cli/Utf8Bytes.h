#pragma once

#include <cstddef>

// The byte classes of UTF-8 as the command reads its own arguments and
// writes to a console: the one place they are written.

// The length a lead byte announces (2 to 4); 1 for an ASCII byte and for any
// byte that starts no sequence (a continuation, an overlong lead, 0xF5 on).
constexpr std::size_t Utf8SequenceLength(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 1;
}

constexpr bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}
