#pragma once

#include <algorithm>
#include <string_view>

#include "MarkerFinder.h"

// CutBetween over a view, with both markers prepared once: returns the text
// between the markers as a view into the buffer and advances the buffer past
// the end marker. Rules as CutBetween's.
class MarkerCut
{
public:
    constexpr MarkerCut(std::string_view start, std::string_view end) : start_(start), end_(end) {}

    std::string_view operator()(std::string_view& buffer) const
    {
        const std::size_t p = start_.find(buffer);
        if (p == std::string_view::npos)
            return {};
        buffer.remove_prefix(p + start_.size());

        const std::size_t q = end_.find(buffer);
        if (q == std::string_view::npos) {
            // A missing end marker still takes its length less one byte.
            if (end_.size() > 1)
                buffer.remove_prefix(std::min(end_.size() - 1, buffer.size()));
            return {};
        }
        const std::string_view result = buffer.substr(0, q);
        buffer.remove_prefix(q + end_.size());
        return result;
    }

private:
    MarkerFinder start_;
    MarkerFinder end_;
};
