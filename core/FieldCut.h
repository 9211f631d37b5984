#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "KeyFinder.h"
#include "MarkerFinder.h"

// CutBetween for one record field: its key as start marker, a one-byte end
// marker (the quote of a string, the comma of a number). Returns the value as
// a view into the record and advances the record past the end marker.
template <std::size_t N> class FieldCut
{
public:
    constexpr FieldCut(const char (&key)[N], std::string_view end) : key_(key), end_(end) {}

    std::string_view operator()(std::string_view& record) const
    {
        const std::size_t p = key_.find(record);
        if (p == std::string_view::npos)
            return {};
        record.remove_prefix(p + key_.size());
        // A missing one-byte end marker consumes nothing more.
        const std::size_t q = endOfValue(record);
        if (q == std::string_view::npos)
            return {};
        const std::string_view value = record.substr(0, q);
        record.remove_prefix(q + 1);
        return value;
    }

private:
    // Values are short: one block compare mostly finds the end, and a byte
    // below the lead range in front of it shows that it starts a character.
    std::size_t endOfValue(std::string_view value) const
    {
#ifdef VELKOR_HAVE_SSE2
        if (value.size() >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data()));
            const auto mask = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(end_.marker()[0]))));
            if (mask != 0) {
                const auto q = static_cast<std::size_t>(std::countr_zero(mask));
                if (q == 0 || static_cast<unsigned char>(value[q - 1]) < 0x81 ||
                    !MarkerFinder::onTrailByte(value, q))
                    return q;
            }
        }
#endif
        return end_.find(value);
    }

    KeyFinder<N> key_;
    MarkerFinder end_;
};
