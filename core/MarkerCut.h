#pragma once

#include <string_view>

#include "MarkerFinder.h"

// CutBetween over a view, with both markers prepared once: returns the text
// between the markers as a view into the buffer and advances the buffer past
// the end marker. Rules as CutBetween's.
class MarkerCut
{
public:
    constexpr MarkerCut(std::string_view start, std::string_view end)
        : start_(start)
        , end_(end)
    {
    }

    std::string_view operator()(std::string_view& buffer) const;

private:
    MarkerFinder start_;
    MarkerFinder end_;
};
