#include "Cp936Decoder.h"

#include <cstddef>

#include "IconvHandle.h"

namespace {

// The one code unit that `bytes` decode to, or kNone.
char16_t DecodeOne(iconv_t cd, const unsigned char* bytes, std::size_t count)
{
    char input[2];
    for (std::size_t i = 0; i < count; ++i)
        input[i] = static_cast<char>(bytes[i]);
    unsigned char output[8];
    char* in = input;
    std::size_t inLeft = count;
    char* out = reinterpret_cast<char*>(output);
    std::size_t outLeft = sizeof output;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0 ||
        sizeof output - outLeft != 2)
        return Cp936Decoder::kNone;
    return static_cast<char16_t>(output[0] | output[1] << 8);
}

} // namespace

const Cp936Decoder& Cp936Decoder::instance()
{
    static const Cp936Decoder decoder;
    return decoder;
}

Cp936Decoder::Cp936Decoder()
{
    const IconvHandle cd = OpenIconv("UTF-16LE", "CP936");
    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        single_[b] = isLead(byte) ? kNone : DecodeOne(cd.get(), &byte, 1);
    }
    pairs_.fill(kNone);
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                            static_cast<unsigned char>(trail)};
            if (isTrail(bytes[1]))
                pairs_[(lead - 0x81) * 256 + trail] = DecodeOne(cd.get(), bytes, 2);
        }
    }
}
