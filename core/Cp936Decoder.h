#pragma once

#include <array>

#include "Cp936Bytes.h"

// The UTF-16 code unit of every code page 936 character, taken once from the
// system's converter (Cp936System).
class Cp936Decoder final
{
public:
    // Built on first use; safe to call from several threads.
    static const Cp936Decoder& instance();

    Cp936Decoder(const Cp936Decoder&) = delete;
    Cp936Decoder& operator=(const Cp936Decoder&) = delete;

    // Marks a byte or byte pair that is no character.
    static constexpr char16_t kNone = 0xFFFF;

    // kNone for lead bytes and for bytes that are no character on their own.
    char16_t single(unsigned char b) const { return single_[b]; }
    // For a lead byte followed by a trail byte (Cp936Bytes.h); kNone where the
    // pair is unassigned.
    char16_t pair(unsigned char lead, unsigned char trail) const
    {
        return pairs_[(lead - kFirstLeadByte) * 256 + trail];
    }

private:
    Cp936Decoder();

    std::array<char16_t, 256> single_{};
    std::array<char16_t, kLeadByteCount * 256> pairs_{};
};
