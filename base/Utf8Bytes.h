#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The byte rules of UTF-8, the one place they are written: the command's
// arguments, its console output and the farm text's diagnosis all follow them.

// What a spreadsheet program looks for at the start of a file to read it as
// UTF-8; the console drops it again.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The length a lead byte announces (2 to 4); 1 for an ASCII byte and for any
// byte that starts no sequence (a continuation, an overlong lead, 0xF5 on).
constexpr std::size_t Utf8SequenceLength(unsigned char byte)
{
    if (byte >= 0xC2 && byte <= 0xDF)
        return 2;
    if (byte >= 0xE0 && byte <= 0xEF)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 1;
}

constexpr bool IsUtf8Continuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// One well-formed character of UTF-8 at the start of `text`.
struct Utf8Character
{
    char32_t value;
    std::size_t length;
};

// The character `text` starts with, or nothing when its bytes are no
// well-formed UTF-8: a stray continuation, a sequence cut short, an overlong
// form, a surrogate or a value beyond U+10FFFF. `text` is not empty.
constexpr std::optional<Utf8Character> DecodeUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return Utf8Character{lead, 1};
    const std::size_t length = Utf8SequenceLength(lead);
    if (length == 1 || text.size() < length)
        return std::nullopt;
    // The second byte's range also rules out overlong forms, surrogates and
    // values beyond U+10FFFF.
    const auto second = static_cast<unsigned char>(text[1]);
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high)
        return std::nullopt;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (!IsUtf8Continuation(byte))
            return std::nullopt;
        value = value << 6 | (byte & 0x3F);
    }
    return Utf8Character{value, length};
}

// The offset of the first byte that starts no well-formed character, or
// nothing when all of `text` is well-formed UTF-8.
constexpr std::optional<std::size_t> FirstNonUtf8Byte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<Utf8Character> character = DecodeUtf8(text.substr(i));
        if (!character)
            return i;
        i += character->length;
    }
    return std::nullopt;
}

constexpr bool IsUtf8(std::string_view text)
{
    return !FirstNonUtf8Byte(text).has_value();
}

// `text` as a message can show it: each byte that starts no well-formed
// character written as \xNN, so that the message stays UTF-8.
inline std::string ShownAsUtf8(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    while (!text.empty()) {
        const std::optional<std::size_t> bad = FirstNonUtf8Byte(text);
        shown += text.substr(0, bad.value_or(text.size()));
        if (!bad)
            break;
        const auto byte = static_cast<unsigned char>(text[*bad]);
        shown += "\\x";
        shown += kHex[byte >> 4];
        shown += kHex[byte & 0xF];
        text.remove_prefix(*bad + 1);
    }
    return shown;
}
