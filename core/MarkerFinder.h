#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Cp936Bytes.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define VELKOR_HAVE_SSE2 1
#endif

// Finds a marker in code page 936 text: the first occurrence by exact bytes
// that does not begin on the trail byte of a double-byte character. A lead
// byte (Cp936Bytes.h) takes the next byte as its trail, whatever it is; the
// text is walked from the start of the buffer searched.
//
// The marker's bytes are referenced, not copied: they must outlive the finder.
class MarkerFinder
{
public:
    explicit constexpr MarkerFinder(std::string_view marker) : marker_(marker)
    {
        if (marker_.size() < 2)
            return;
        for (std::size_t i = 1; i < marker_.size(); ++i)
            if (commonness(i) < commonness(rareOffset_))
                rareOffset_ = i;
        otherOffset_ = rareOffset_ == 0 ? 1 : 0;
        for (std::size_t i = 0; i < marker_.size(); ++i)
            if (i != rareOffset_ && commonness(i) < commonness(otherOffset_))
                otherOffset_ = i;
        rareByteScan_ = commonness(rareOffset_) <= kRareEnough;
    }

    // Position of the first match starting at or after `from`, or npos.
    std::size_t find(std::string_view buffer, std::size_t from = 0) const
    {
        const std::size_t m = marker_.size();
        if (m == 0 || from > buffer.size() || m > buffer.size() - from)
            return std::string_view::npos;
        // Cutting a catalogue apart, the marker wanted next mostly stands a
        // few bytes behind where the last cut ended: those starts are tried
        // here, inline, before the search proper.
        return m == 1 ? findByteNear(buffer, from) : findNear(buffer, from);
    }

    std::string_view marker() const { return marker_; }
    std::size_t size() const { return marker_.size(); }

    // Whether buffer[pos] is a trail byte. `boundary` (<= pos) must be a
    // position where a character starts; the walk never goes back past it.
    static bool onTrailByte(std::string_view buffer, std::size_t pos, std::size_t boundary = 0);

    // Compares in machine words; markers are short.
    static bool equalBytes(const char* a, const char* b, std::size_t m)
    {
        auto same = [&](auto word, std::size_t at) {
            decltype(word) x;
            decltype(word) y;
            std::memcpy(&x, a + at, sizeof word);
            std::memcpy(&y, b + at, sizeof word);
            return x == y;
        };
        if (m >= 8) {
            for (std::size_t at = 0; at + 8 < m; at += 8)
                if (!same(std::uint64_t(), at))
                    return false;
            return same(std::uint64_t(), m - 8);
        }
        if (m >= 4)
            return same(std::uint32_t(), 0) && same(std::uint32_t(), m - 4);
        if (m >= 2)
            return same(std::uint16_t(), 0) && same(std::uint16_t(), m - 2);
        return m == 0 || a[0] == b[0];
    }

private:
    static constexpr std::size_t kNearStarts = 8;
    // A byte about as rare as one per catalogue record: the C library's byte
    // search, much wider than a pair compare, then finds candidates fastest.
    static constexpr int kRareEnough = 3;

    // Behind a byte outside the lead range a character always starts; only
    // behind a lead-range byte does the run before it need counting.
    static bool startsCharacter(std::string_view buffer, std::size_t pos)
    {
        return pos == 0 || !IsLeadByte(static_cast<unsigned char>(buffer[pos - 1])) ||
               !onTrailByte(buffer, pos);
    }

    std::size_t findByteNear(std::string_view buffer, std::size_t from) const
    {
#ifdef VELKOR_HAVE_SSE2
        if (buffer.size() - from >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer.data() + from));
            const auto mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(marker_[0]))));
            if (mask == 0)
                return findSingle(buffer, from + 16);
            const std::size_t pos = from + static_cast<std::size_t>(std::countr_zero(mask));
            if (startsCharacter(buffer, pos))
                return pos;
            return findSingle(buffer, pos + 1);
        }
#endif
        return findSingle(buffer, from);
    }

    std::size_t findNear(std::string_view buffer, std::size_t from) const
    {
        const std::size_t m = marker_.size();
        const std::size_t nearEnd = std::min(from + kNearStarts, buffer.size() - m + 1);
        for (std::size_t pos = from; pos < nearEnd; ++pos) {
            if (buffer[pos] != marker_[0])
                continue;
            if (equalBytes(buffer.data() + pos, marker_.data(), m) && startsCharacter(buffer, pos))
                return pos;
            return findMulti(buffer, pos + 1);
        }
        return findMulti(buffer, nearEnd);
    }

    // Lower is rarer. A rough picture of catalogue text: JSON punctuation,
    // blanks and digits are everywhere, lower-case keys often, capitals seldom.
    constexpr int commonness(std::size_t i) const
    {
        const auto c = static_cast<unsigned char>(marker_[i]);
        if (c == ' ' || c == '"' || c == ',' || c == ':')
            return 9;
        if (c >= '0' && c <= '9')
            return 7;
        if (c >= 'a' && c <= 'z')
            return std::string_view("eaitonsr").find(static_cast<char>(c)) != std::string_view::npos ? 6 : 4;
        if (c >= 0x80)
            return 5;
        if (c >= 'A' && c <= 'Z')
            return 2;
        return 3;
    }

    std::size_t findSingle(std::string_view buffer, std::size_t from) const;
    std::size_t findMulti(std::string_view buffer, std::size_t from) const;

    std::string_view marker_;
    // Two of the marker's bytes, unlikely in catalogue text, that candidates
    // are filtered by before a full compare.
    std::size_t rareOffset_ = 0;
    std::size_t otherOffset_ = 0;
    bool rareByteScan_ = false;
};
