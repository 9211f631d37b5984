#pragma once

#include <cstdint>

// Deterministic pseudo-random numbers, the same on every platform.
class Lcg
{
public:
    std::uint32_t next(std::uint32_t bound)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33) % bound;
    }

private:
    std::uint64_t state_ = 936;
};
