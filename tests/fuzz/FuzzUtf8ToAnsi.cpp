// The farm text's conversion from UTF-8 against a plain decoder written from
// the rules and the C library's converter called once per character. The
// whole input is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AnsiText.h"
#include "Cp936Encoder.h"
#include "IconvHandle.h"
#include "Utf8Encode.h"

namespace {

// The lenient decoding: bit 0x20 of an opening byte alone decides between two
// and three bytes, further bytes must be 0x80-0xBF, and the character is the
// low 16 bits of the payload. Nothing when the text is rejected.
std::optional<std::vector<char16_t>> Decode(std::string_view text)
{
    std::vector<char16_t> characters;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto opening = static_cast<unsigned char>(text[i]);
        if (opening < 0x80) {
            characters.push_back(opening);
            ++i;
            continue;
        }
        const std::size_t length = (opening & 0x20) != 0 ? 3 : 2;
        if (i + length > text.size())
            return std::nullopt;
        std::uint32_t value = opening & 0x3F;
        for (std::size_t k = 1; k < length; ++k) {
            const auto further = static_cast<unsigned char>(text[i + k]);
            if (further < 0x80 || further > 0xBF)
                return std::nullopt;
            value = value * 64 + (further & 0x3F);
        }
        characters.push_back(static_cast<char16_t>(value & 0xFFFF));
        i += length;
    }
    return characters;
}

// One character's bytes: the code page's own, else the converter's look-alike
// as far as the encoder keeps one, else the default character. A lone
// surrogate half has neither, nor has a character the converter drops.
std::string CharacterBytes(char16_t c)
{
    static const IconvHandle plain = OpenIconv("CP936", "UTF-8");
    static const IconvHandle lookAlike = OpenIconv("CP936//TRANSLIT", "UTF-8");
    if (c >= 0xD800 && c <= 0xDFFF)
        return "?";
    const std::string utf8 = EncodeUtf8(c);
    if (auto bytes = ConvertWhole(plain.get(), utf8))
        return bytes->empty() ? "?" : *bytes;
    if (auto bytes = ConvertWhole(lookAlike.get(), utf8))
        return std::string(LookAlikeOrDefault(*bytes));
    return "?";
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "Utf8ToAnsi: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string actual = Utf8ToAnsi(text);

    const auto characters = Decode(text);
    if (!characters) {
        if (!actual.empty())
            Fail("rejected text gives bytes");
        return 0;
    }

    std::string expected;
    for (const char16_t c : *characters)
        expected += CharacterBytes(c);
    if (actual.size() > 2 * characters->size())
        Fail("more than two bytes a character");
    if (actual != expected)
        Fail("bytes differ from the per-character conversion");
    return 0;
}
