/*
 * Fills two tables, for single bytes and for lead and trail pairs, by asking Cp936System about
 * each candidate once, with kNone standing for whatever does not decode.
 */
#include "Cp936Decoder.h"

#include <cstddef>
#include <string_view>

#include "Cp936System.h"

const Cp936Decoder& Cp936Decoder::instance()
{
    // Built on the first call; concurrent first callers wait for it.
    static const Cp936Decoder decoder;
    return decoder;
}

Cp936Decoder::Cp936Decoder()
{
    const Cp936System system;
    const auto decode = [&system](const unsigned char* bytes, std::size_t count) {
        return system.decode(std::string_view(reinterpret_cast<const char*>(bytes), count)).value_or(kNone);
    };
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        single_[b] = IsLeadByte(byte) ? kNone : decode(&byte, 1);
    }
    pairs_.fill(kNone);
    for (unsigned lead = kFirstLeadByte; lead <= kLastLeadByte; ++lead) {
        for (unsigned trail = kFirstTrailByte; trail <= kLastTrailByte; ++trail) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                            static_cast<unsigned char>(trail)};
            // Each lead has 256 slots indexed by the trail itself: the second lead with trail 0x41
            // lands at 256 + 65 = 321.
            if (IsTrailByte(bytes[1]))
                pairs_[(lead - kFirstLeadByte) * 256 + trail] = decode(bytes, 2);
        }
    }
}
