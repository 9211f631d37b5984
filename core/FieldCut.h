#pragma once

#include <cstddef>
#include <string_view>

#include "KeyFinder.h"
#include "MarkerFinder.h"

// CutBetween for one record field: its key as start marker, a one-byte end
// marker (the quote of a string, the comma of a number). Returns the value as
// a view into the record and advances the record past the end marker.
template <std::size_t N>
class FieldCut
{
public:
    constexpr FieldCut(const char (&key)[N], std::string_view end)
        : key_(key)
        , end_(end)
    {
    }

    std::string_view operator()(std::string_view& record) const
    {
        const std::size_t p = key_.find(record);
        if (p == std::string_view::npos)
            return {};
        record.remove_prefix(p + key_.size());
        // A missing one-byte end marker consumes nothing more.
        const std::size_t q = end_.find(record);
        if (q == std::string_view::npos)
            return {};
        const std::string_view value = record.substr(0, q);
        record.remove_prefix(q + 1);
        return value;
    }

private:
    KeyFinder<N> key_;
    MarkerFinder end_;
};
