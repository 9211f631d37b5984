#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The code page 936 bytes of every UTF-16 code unit, taken once from the
// system's converter (Cp936System) so that table lookups give exactly its
// output. A unit the code page cannot hold gets the converter's
// transliteration, else "?"; so does each half of a surrogate pair.
class Cp936Encoder final
{
public:
    // Built on first use; safe to call from several threads.
    static const Cp936Encoder& instance();

    Cp936Encoder(const Cp936Encoder&) = delete;
    Cp936Encoder& operator=(const Cp936Encoder&) = delete;

    // A unit's bytes in packed form: below kFirstPooled the single byte itself;
    // from kFirstPair a double-byte character, lead byte in the high half;
    // anything between names a longer transliteration, see pooled().
    static constexpr std::uint16_t kFirstPooled = 0x100;
    static constexpr std::uint16_t kFirstPair = 0x8100;

    std::uint16_t packed(char16_t unit) const { return packed_[unit]; }
    std::string_view pooled(std::uint16_t packed) const;

    // The bytes of one unit, whatever its packed form.
    std::string bytes(char16_t unit) const;

private:
    Cp936Encoder();

    std::array<std::uint16_t, 0x10000> packed_{};
    std::string pool_;
    std::vector<std::uint32_t> poolStarts_;
};
