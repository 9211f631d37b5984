#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "InputBuffer.h"

// The bytes of a catalogue, or why there are none.
struct SourceText
{
    std::string failure; // empty on success; one line saying what failed and why
    std::string fetched; // a download's body
    InputBuffer read;    // or a file's or standard input's bytes
    std::size_t readSize = 0;

    std::string_view Text() const
    {
        return read.Data() != nullptr ? std::string_view(read.Data(), readSize) : std::string_view(fetched);
    }

    // The same bytes, for a conversion where they lie; Truncate then keeps
    // the first `size` of them.
    std::span<char> Bytes()
    {
        return read.Data() != nullptr ? std::span<char>(read.Data(), readSize) : std::span<char>(fetched);
    }
    void Truncate(std::size_t size)
    {
        if (read.Data() != nullptr)
            readSize = std::min(readSize, size);
        else
            fetched.resize(std::min(fetched.size(), size));
    }
};

// Reads SOURCE: an address with a scheme ("http://...") is fetched by TMyHttp
// exactly as a load fetches it, "-" reads `in` to its end, anything else is a
// file path. A fetch that succeeds with an empty body is an empty text, not a
// failure.
SourceText ReadSource(const std::string& source, std::istream& in);

// True when `source` starts with a scheme and "://".
bool IsAddress(const std::string& source);
