#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "Cp936Bytes.h"

// What a character that code page 936 lacks is written as, given the bytes a
// converter offers as its look-alike: those bytes when they form one character
// that cannot end a catalogue field or record early, else the default character
// "?". A look-alike of several characters ("(C)" for the copyright sign) would
// pass for text the catalogue never held, and a quote, comma, brace or
// backslash would cut a name short in the readers. Every table of the encoder
// goes through here, whichever converter offers the look-alikes.
inline std::string_view LookAlikeOrDefault(std::string_view lookAlike)
{
    auto fieldSafe = [](char c) { return std::string_view(R"(",{}\)").find(c) == std::string_view::npos; };
    if (lookAlike.size() == 1 && !IsLeadByte(static_cast<unsigned char>(lookAlike[0])) &&
        fieldSafe(lookAlike[0]))
        return lookAlike;
    if (lookAlike.size() == 2 && IsLeadByte(static_cast<unsigned char>(lookAlike[0])) &&
        IsTrailByte(static_cast<unsigned char>(lookAlike[1])))
        return lookAlike;
    return "?";
}

// The code page 936 bytes of every UTF-16 code unit, taken once from the
// system's converter (Cp936System) so that table lookups give exactly its
// output. A unit the code page cannot hold gets the converter's look-alike
// where LookAlikeOrDefault keeps it, else "?"; so does each half of a
// surrogate pair.
class Cp936Encoder final
{
public:
    // Built on first use; safe to call from several threads.
    static const Cp936Encoder& instance();

    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    // A unit's bytes in packed form: below kFirstPair the single byte itself;
    // from kFirstPair a double-byte character, lead byte in the high half.
    static constexpr std::uint16_t kFirstPair = kFirstLeadByte << 8;

    std::uint16_t packed(char16_t unit) const { return packed_[unit]; }

private:
    Cp936Encoder();

    std::array<std::uint16_t, 0x10000> packed_{};
};
