/*
 * Finds a marker by walking whole characters, and cuts the text between two markers out of a
 * buffer that it shortens in place.
 */
#include "ReferenceCut.h"

#include <algorithm>

std::size_t ReferenceFind(std::string_view text, std::string_view marker)
{
    if (marker.empty())
        return std::string_view::npos;
    for (std::size_t i = 0; i + marker.size() <= text.size();) {
        // In the bytes 0x81 'A' 'B' the walk goes from 0 to 2, so the marker "A" is not found:
        // there it is a trail byte.
        if (text.substr(i, marker.size()) == marker)
            return i;
        const auto c = static_cast<unsigned char>(text[i]);
        // A lead byte takes the next byte as its trail, whatever that byte is.
        i += c >= 0x81 && c <= 0xFE ? 2 : 1;
    }
    return std::string_view::npos;
}

std::string ReferenceCutBetween(std::string& buffer, std::string_view start, std::string_view end)
{
    const auto ls = static_cast<long long>(start.size());
    const auto le = static_cast<long long>(end.size());
    const auto position = [](std::size_t found) {
        return found == std::string_view::npos ? 0LL : static_cast<long long>(found) + 1;
    };
    const auto removeFront = [&buffer](long long count) {
        if (count > 0)
            buffer.erase(0, std::min(static_cast<std::size_t>(count), buffer.size()));
    };

    const long long p = position(ReferenceFind(buffer, start));
    if (p == 0)
        return {};
    removeFront(p - 1 + ls);

    // Without an end marker q is 0: the result is empty, yet le - 1 bytes still go, none if end is
    // empty or one byte long.
    const long long q = position(ReferenceFind(buffer, end));
    std::string result;
    if (q > 1)
        result = buffer.substr(0, static_cast<std::size_t>(q - 1));
    removeFront(q - 1 + le);
    return result;
}
