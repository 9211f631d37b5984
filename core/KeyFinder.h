#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "MarkerFinder.h"

// Finds a record key, such as `"price": `, with the rules of MarkerFinder, made
// quick for where keys usually stand: behind the previous value and a few
// ASCII bytes (", ", " ", the digits of a number). The key's length is part of
// the type so that the compare is a few word loads.
template <std::size_t N> class KeyFinder
{
public:
    explicit constexpr KeyFinder(const char (&key)[N]) : key_(key), finder_(std::string_view(key, N - 1)) {}

    std::size_t find(std::string_view rest) const
    {
        // Bytes below 0x80 that differ from the key's first byte can neither
        // start the key nor lead a character, so a key right behind them is the
        // first one and stands on a character start.
        const std::size_t limit = std::min<std::size_t>(rest.size(), kSkippedBytes);
        std::size_t s = 0;
        while (s < limit && rest[s] != key_[0] && static_cast<unsigned char>(rest[s]) < 0x80)
            ++s;
        if (s < limit && rest.size() - s >= kLength && std::memcmp(rest.data() + s, key_, kLength) == 0)
            return s;
        return finder_.find(rest);
    }

    static constexpr std::size_t size() { return kLength; }

private:
    static constexpr std::size_t kLength = N - 1;
    static constexpr std::size_t kSkippedBytes = 16;

    const char* key_;
    MarkerFinder finder_;
};
