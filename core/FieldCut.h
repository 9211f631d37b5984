#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "Cp936Bytes.h"
#include "KeyFinder.h"
#include "MarkerCut.h"
#include "MarkerFinder.h"

// CutBetween for one record field: its key as start marker, a one-byte end
// marker (the quote of a string, the comma of a number). Returns the value as
// a view into the record and advances the record past the end marker.
template <std::size_t N> class FieldCut
{
public:
    constexpr FieldCut(const char (&key)[N], std::string_view end) : key_(key), end_(end) {}

    std::string_view operator()(std::string_view& record) const { return MarkerCut(key_, end_, record); }

private:
    // Finds the end of a value. Values are short: one block compare mostly
    // finds it, and a byte below the lead range in front of it shows that it
    // starts a character.
    class ValueEnd
    {
    public:
        explicit constexpr ValueEnd(std::string_view end) : finder_(end) {}

        // The end marker is one byte: a missing one consumes nothing more.
        static constexpr std::size_t size() { return 1; }

        std::size_t find(std::string_view value) const
        {
#ifdef VELKOR_HAVE_SSE2
            if (value.size() >= 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value.data()));
                const auto mask = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(finder_.marker()[0]))));
                if (mask != 0) {
                    const auto q = static_cast<std::size_t>(std::countr_zero(mask));
                    if (q == 0 || static_cast<unsigned char>(value[q - 1]) < kFirstLeadByte ||
                        !MarkerFinder::onTrailByte(value, q))
                        return q;
                }
            }
#endif
            return finder_.find(value);
        }

    private:
        MarkerFinder finder_;
    };

    KeyFinder<N> key_;
    ValueEnd end_;
};
