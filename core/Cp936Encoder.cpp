/*
 * Asks the system converter about each of the 65536 code units once, then serves packed() from the
 * resulting table. Exact bytes win over a look-alike, and "?" stands where neither is usable.
 */
#include "Cp936Encoder.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "Cp936System.h"

const Cp936Encoder& Cp936Encoder::instance()
{
    static const Cp936Encoder encoder;
    return encoder;
}

Cp936Encoder::Cp936Encoder()
{
    const Cp936System system;

    // The counter is wider than char16_t, which would wrap from 0xFFFF to 0 and never end the
    // loop.
    for (std::uint32_t unit = 0; unit < packed_.size(); ++unit) {
        std::string bytes = "?";
        if (unit < 0xD800 || unit > 0xDFFF) {
            const auto u = static_cast<char16_t>(unit);
            // A character the converter drops without a trace (the byte order
            // mark) would vanish from a name; it gets the default character too.
            if (std::optional<std::string> held = system.exact(u))
                bytes = held->empty() ? "?" : std::move(*held);
            else if (std::optional<std::string> offered = system.lookAlike(u))
                bytes = LookAlikeOrDefault(*offered);
        }
        // bytes is never empty here. The pair B1 B3 packs to 0xB1B3; the lead byte check keeps
        // pairs at or above kFirstPair, so the value alone tells one byte from two.
        const auto first = static_cast<unsigned char>(bytes[0]);
        if (bytes.size() == 1)
            packed_[unit] = first;
        else if (bytes.size() == 2 && first >= (kFirstPair >> 8))
            packed_[unit] = static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
        else
            throw std::runtime_error("a code page 936 character of neither one nor two bytes");
    }
}
