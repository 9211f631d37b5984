#include "AnsiText.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Cp936Bytes.h"
#include "Cp936Decoder.h"
#include "Cp936Encoder.h"
#include "MarkerFinder.h" // VELKOR_HAVE_SSE2 and its intrinsics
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

// Copies n < 16 bytes from `in` to `out`, which may stand before `in` in the
// same buffer: everything is loaded before anything is stored, and nothing is
// written behind out + n.
void CopyFew(char* out, const unsigned char* in, int n)
{
    if (n >= 8) {
        std::uint64_t head, tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4) {
        std::uint32_t head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<char>(in[i]);
    }
}

// Copies the run of ASCII bytes that starts at `in`, block by block while a
// whole block of input remains. Converting in place, the bytes behind the run
// are still to be read, so the block that ends the run may be stored whole only
// where the output lags the input by a block or more, as it soon does: each
// double-byte character read from three bytes adds one to the lag. Before
// that, just the run's bytes are written.
void CopyAscii(const unsigned char*& in, const unsigned char* end, char*& out)
{
    const bool roomy = in - reinterpret_cast<const unsigned char*>(out) >= 16;
#ifdef VELKOR_HAVE_SSE2
    while (end - in >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
        if (high != 0) {
            const int ascii = std::countr_zero(high);
            if (roomy)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            else
                CopyFew(out, in, ascii);
            in += ascii;
            out += ascii;
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        in += 16;
        out += 16;
    }
#endif
    while (end - in >= 8) {
        std::uint64_t word;
        std::memcpy(&word, in, 8);
        const std::uint64_t high = word & kHighBits;
        if (high != 0) {
            const int ascii = AsciiBytesBefore(high);
            if (roomy)
                std::memcpy(out, &word, 8);
            else
                CopyFew(out, in, ascii);
            in += ascii;
            out += ascii;
            return;
        }
        std::memcpy(out, &word, 8);
        in += 8;
        out += 8;
    }
    while (in != end && *in < 0x80)
        *out++ = static_cast<char>(*in++);
}

} // namespace

std::optional<std::size_t> Utf8ToAnsiInPlace(std::span<char> text)
{
    const Cp936Encoder& encoder = Cp936Encoder::instance();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = in + text.size();

    // No character takes more bytes in code page 936 than in UTF-8, so the
    // output, written over the input, never overtakes it, and each character's
    // bytes go only where input has already been read.
    char* const first = text.data();
    char* out = first;
    while (in != end) {
        if (*in < 0x80) {
            CopyAscii(in, end, out);
            continue;
        }

        // Names run several characters long: stay here until the next ASCII byte.
        for (;;) {
            // Chinese names are mostly three-byte sequences that the code page
            // holds as double-byte characters: each read with one load, which
            // also tells whether the name goes on behind it.
            if constexpr (std::endian::native == std::endian::little) {
                if (end - in >= 4) {
                    std::uint32_t bytes;
                    std::memcpy(&bytes, in, 4);
                    if ((bytes & 0x00C0C020) == 0x00808020) {
                        const std::uint16_t packed = encoder.packed(static_cast<char16_t>(
                            (bytes & 0x0F) << 12 | (bytes >> 2 & 0x0FC0) | (bytes >> 16 & 0x3F)));
                        if (packed >= Cp936Encoder::kFirstPair) {
                            out[0] = static_cast<char>(packed >> 8);
                            out[1] = static_cast<char>(packed & 0xFF);
                            in += 3;
                            out += 2;
                            if (bytes & 0x80000000)
                                continue;
                            break;
                        }
                    }
                }
            }
            // Lenient decoding: the opening byte's bit 0x20 alone decides the
            // length, and the character is the low 16 bits of the payload, so
            // of a three-byte opening only the low four bits count.
            const unsigned opening = *in;
            unsigned unit;
            if (opening & 0x20) {
                if (end - in < 3)
                    return std::nullopt;
                const unsigned second = in[1];
                const unsigned third = in[2];
                if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80)
                    return std::nullopt;
                unit = (opening & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F);
                in += 3;
            } else {
                if (end - in < 2)
                    return std::nullopt;
                const unsigned second = in[1];
                if ((second & 0xC0) != 0x80)
                    return std::nullopt;
                unit = (opening & 0x3F) << 6 | (second & 0x3F);
                in += 2;
            }

            const std::uint16_t packed = encoder.packed(static_cast<char16_t>(unit));
            if (packed >= Cp936Encoder::kFirstPair) {
                out[0] = static_cast<char>(packed >> 8);
                out[1] = static_cast<char>(packed & 0xFF);
                out += 2;
            } else {
                *out++ = static_cast<char>(packed);
            }
            if (in == end || *in < 0x80)
                break;
        }
    }
    return static_cast<std::size_t>(out - first);
}

std::optional<std::string> Utf8ToAnsiInPlace(std::string text)
{
    const std::optional<std::size_t> size = Utf8ToAnsiInPlace(std::span<char>(text));
    if (!size)
        return std::nullopt;
    text.resize(*size);
    return text;
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    return Utf8ToAnsiInPlace(std::string(utf8)).value_or(std::string());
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
        if (IsLeadByte(byte) && i + 1 < ansi.size()) {
            const auto trail = static_cast<unsigned char>(ansi[i + 1]);
            if (IsTrailByte(trail)) {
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
