#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// The steps of CutBetween, the one place they are written, for any two marker
// finders with find() and size() that the caller has prepared: returns the
// text between the markers as a view into the buffer and advances the buffer
// past the end marker. A missing start marker leaves the buffer alone; a
// missing end marker still takes its length less one byte.
template <typename StartFinder, typename EndFinder>
[[gnu::always_inline]] inline std::string_view MarkerCut(const StartFinder& start, const EndFinder& end,
                                                         std::string_view& buffer)
{
    const std::size_t p = start.find(buffer);
    if (p == std::string_view::npos)
        return {};
    buffer.remove_prefix(p + start.size());

    const std::size_t q = end.find(buffer);
    if (q == std::string_view::npos) {
        if (end.size() > 1)
            buffer.remove_prefix(std::min(end.size() - 1, buffer.size()));
        return {};
    }
    const std::string_view result = buffer.substr(0, q);
    buffer.remove_prefix(q + end.size());
    return result;
}
