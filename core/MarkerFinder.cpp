#include "MarkerFinder.h"

#include <algorithm>
#include <bit>
#include <cstring>

bool MarkerFinder::onTrailByte(std::string_view buffer, std::size_t pos, std::size_t boundary)
{
    // Any byte outside the lead range ends a character (as a single byte or as a
    // trail), so only the run of lead-range bytes right before pos matters:
    // they pair up from its start, and an odd run leaves pos as a trail.
    std::size_t run = 0;
    while (pos - run > boundary && IsLeadByte(static_cast<unsigned char>(buffer[pos - run - 1])))
        ++run;
    return run % 2 == 1;
}

std::size_t MarkerFinder::findSingle(std::string_view buffer, std::size_t from) const
{
    const char* const base = buffer.data();
    const char wanted = marker_[0];
    std::size_t boundary = 0;
    auto accept = [&](std::size_t pos) {
        if (!onTrailByte(buffer, pos, boundary))
            return true;
        // A trail byte closes its character, so the walk may restart behind it.
        boundary = pos + 1;
        return false;
    };

    while (from < buffer.size()) {
        const void* hit = std::memchr(base + from, wanted, buffer.size() - from);
        if (!hit)
            break;
        const auto pos = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        if (accept(pos))
            return pos;
        from = pos + 1;
    }
    return std::string_view::npos;
}

std::size_t MarkerFinder::findMulti(std::string_view buffer, std::size_t from) const
{
    const char* const base = buffer.data();
    const char* const marker = marker_.data();
    const std::size_t m = marker_.size();
    const std::size_t last = buffer.size() - m; // last possible start
    std::size_t boundary = 0;

    auto accept = [&](std::size_t pos) {
        if (!equalBytes(base + pos, marker, m))
            return false;
        if (onTrailByte(buffer, pos, boundary)) {
            boundary = pos + 1;
            return false;
        }
        return true;
    };

    std::size_t pos = from;
    if (rareByteScan_) {
        const char rareByte = marker[rareOffset_];
        while (pos <= last) {
            const void* hit = std::memchr(base + pos + rareOffset_, rareByte, last - pos + 1);
            if (!hit)
                return std::string_view::npos;
            const auto candidate =
                static_cast<std::size_t>(static_cast<const char*>(hit) - base) - rareOffset_;
            if (accept(candidate))
                return candidate;
            pos = candidate + 1;
        }
        return std::string_view::npos;
    }
#ifdef VELKOR_HAVE_SSE2
    const __m128i rare = _mm_set1_epi8(marker[rareOffset_]);
    const __m128i other = _mm_set1_epi8(marker[otherOffset_]);
    // Blocks of 16 starts whose whole marker lies inside the buffer.
    for (; pos + 15 <= last; pos += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos + rareOffset_));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos + otherOffset_));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, rare), _mm_cmpeq_epi8(b, other))));
        while (mask) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(mask));
            if (accept(pos + bit))
                return pos + bit;
            mask &= mask - 1;
        }
    }
#endif
    const char rareByte = marker[rareOffset_];
    for (; pos <= last; ++pos)
        if (base[pos + rareOffset_] == rareByte && accept(pos))
            return pos;
    return std::string_view::npos;
}
