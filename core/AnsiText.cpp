#include "AnsiText.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Cp936Decoder.h"
#include "Cp936Encoder.h"
#include "Utf8Encode.h"

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// How many bytes of an 8-byte load come before the first one with its high bit
// set; `high` holds the load's high bits and is not zero.
int AsciiBytesBefore(std::uint64_t high)
{
    if constexpr (std::endian::native == std::endian::little)
        return std::countr_zero(high) / 8;
    else
        return std::countl_zero(high) / 8;
}

} // namespace

std::string Utf8ToAnsi(std::string_view utf8)
{
    const Cp936Encoder& encoder = Cp936Encoder::instance();
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = in + utf8.size();

    // No character takes more bytes in code page 936 than in UTF-8, so the
    // output never overtakes the input: the loop writes eight ASCII bytes or a
    // whole character without a check.
    std::string ansi(utf8.size(), '\0');
    char* out = ansi.data();
    while (in != end) {
        if (*in < 0x80) {
            while (end - in >= 8) {
                std::uint64_t word;
                std::memcpy(&word, in, 8);
                std::memcpy(out, in, 8);
                const std::uint64_t high = word & kHighBits;
                const int ascii = high == 0 ? 8 : AsciiBytesBefore(high);
                in += ascii;
                out += ascii;
                if (ascii != 8)
                    break;
            }
            while (in != end && *in < 0x80)
                *out++ = static_cast<char>(*in++);
            continue;
        }

        // Names run several characters long: stay here until the next ASCII byte.
        do {
            // Lenient decoding: the opening byte's bit 0x20 alone decides the
            // length, and the character is the low 16 bits of the payload.
            const unsigned opening = *in;
            const std::ptrdiff_t length = (opening & 0x20) ? 3 : 2;
            if (end - in < length)
                return {};
            unsigned unit = opening & 0x3F;
            for (std::ptrdiff_t k = 1; k < length; ++k) {
                const unsigned further = in[k];
                if ((further & 0xC0) != 0x80)
                    return {};
                unit = unit << 6 | (further & 0x3F);
            }
            in += length;

            const std::uint16_t packed = encoder.packed(static_cast<char16_t>(unit & 0xFFFF));
            if (packed >= Cp936Encoder::kFirstPair) {
                out[0] = static_cast<char>(packed >> 8);
                out[1] = static_cast<char>(packed & 0xFF);
                out += 2;
            } else {
                *out++ = static_cast<char>(packed);
            }
        } while (in != end && *in >= 0x80);
    }
    ansi.resize(static_cast<std::size_t>(out - ansi.data()));
    return ansi;
}

std::string AnsiToUtf8(std::string_view ansi)
{
    const Cp936Decoder& decoder = Cp936Decoder::instance();
    std::string utf8;
    utf8.reserve(ansi.size() + ansi.size() / 2);
    for (std::size_t i = 0; i < ansi.size();) {
        const auto byte = static_cast<unsigned char>(ansi[i]);
        if (byte < 0x80) {
            utf8 += ansi[i++];
            continue;
        }
        if (Cp936Decoder::isLead(byte) && i + 1 < ansi.size()) {
            const auto trail = static_cast<unsigned char>(ansi[i + 1]);
            if (Cp936Decoder::isTrail(trail)) {
                const char16_t unit = decoder.pair(byte, trail);
                if (unit != Cp936Decoder::kNone) {
                    AppendUtf8(utf8, unit);
                    i += 2;
                    continue;
                }
                // An unassigned pair is one bad character; an ASCII byte behind a
                // stray lead byte stays itself, so digits and markers survive.
                utf8 += kReplacement;
                i += trail >= 0x80 ? 2 : 1;
                continue;
            }
        }
        const char16_t unit = decoder.single(byte);
        if (unit != Cp936Decoder::kNone)
            AppendUtf8(utf8, unit);
        else
            utf8 += kReplacement;
        ++i;
    }
    return utf8;
}
