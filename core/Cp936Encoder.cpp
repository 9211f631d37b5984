#include "Cp936Encoder.h"

#include <optional>
#include <stdexcept>

#include "Cp936System.h"

const Cp936Encoder& Cp936Encoder::instance()
{
    static const Cp936Encoder encoder;
    return encoder;
}

Cp936Encoder::Cp936Encoder()
{
    const Cp936System system;

    poolStarts_.push_back(0);
    for (std::uint32_t unit = 0; unit < packed_.size(); ++unit) {
        std::string bytes = "?";
        if (unit < 0xD800 || unit > 0xDFFF) {
            std::optional<std::string> converted = system.exact(static_cast<char16_t>(unit));
            if (!converted)
                converted = system.lookAlike(static_cast<char16_t>(unit));
            // An empty transliteration (zero-width and joining marks) would drop
            // the character without a trace; it gets the default character too.
            if (converted && !converted->empty())
                bytes = std::move(*converted);
        }
        const auto first = static_cast<unsigned char>(bytes[0]);
        // Every single byte fits below kFirstPooled.
        if (bytes.size() == 1) {
            packed_[unit] = first;
        } else if (bytes.size() == 2 && first >= (kFirstPair >> 8)) {
            packed_[unit] = static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(bytes[1]));
        } else {
            if (poolStarts_.size() - 1 >= kFirstPair - kFirstPooled)
                throw std::runtime_error("too many transliterations for code page 936");
            packed_[unit] = static_cast<std::uint16_t>(kFirstPooled + poolStarts_.size() - 1);
            pool_ += bytes;
            poolStarts_.push_back(static_cast<std::uint32_t>(pool_.size()));
        }
    }
}

std::string_view Cp936Encoder::pooled(std::uint16_t packed) const
{
    const std::size_t index = packed - kFirstPooled;
    return std::string_view(pool_).substr(poolStarts_[index], poolStarts_[index + 1] - poolStarts_[index]);
}

std::string Cp936Encoder::bytes(char16_t unit) const
{
    const std::uint16_t v = packed(unit);
    if (v < kFirstPooled)
        return std::string(1, static_cast<char>(v));
    if (v >= kFirstPair)
        return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    return std::string(pooled(v));
}
