// The integer conversion against a slow reading of its rules, and the three
// field conversions built on it. The whole input is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "TextCut.h"

namespace {

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the digit string (no leading zeros) is above `limit`, compared as
// text: a longer string is larger, equal lengths compare digit by digit.
bool Above(std::string_view digits, std::string_view limit)
{
    if (digits.size() != limit.size())
        return digits.size() > limit.size();
    return digits > limit;
}

std::optional<std::int32_t> Reference(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    while (text.starts_with(' '))
        text.remove_prefix(1);

    bool negative = false;
    if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    bool hex = false;
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            hex = true;
            text.remove_prefix(prefix.size());
            break;
        }
    }

    if (text.empty())
        return std::nullopt;
    for (const char c : text)
        if (!(hex ? IsHex(c) : IsDecimal(c)))
            return std::nullopt;

    std::string digits(text.substr(std::min(text.find_first_not_of('0'), text.size())));
    for (char& c : digits)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');

    if (hex) {
        if (Above(digits, "FFFFFFFF"))
            return std::nullopt;
        const auto pattern =
            static_cast<std::uint32_t>(std::stoull(digits.empty() ? "0" : digits, nullptr, 16));
        auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(pattern));
        if (negative)
            value = -value;
        // -$80000000 comes back to itself once cut to 32 bits.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
    if (Above(digits, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(std::stoull(digits.empty() ? "0" : digits));
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string ReferenceDays(std::string_view text)
{
    if (text.empty() || text == "0")
        return "-";
    const auto value = Reference(text);
    return value ? std::to_string(*value / 86400) : "-";
}

std::string ReferenceFarmType(std::string_view text)
{
    switch (Reference(text).value_or(0)) {
    case 1:
        return "\xB1\xB3\xBE\xB0";
    case 2:
        return "\xCE\xDD\xD7\xD3";
    case 3:
        return "\xD5\xA4\xC0\xB8";
    case 4:
        return "\xB9\xB7\xCE\xD1";
    default:
        return "-";
    }
}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "integer conversion: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (StrToInt(text) != Reference(text))
        Fail("StrToInt differs from the reference");
    if (ValidDays(text) != ReferenceDays(text))
        Fail("ValidDays differs from the reference");
    if (FarmTypeName(text) != ReferenceFarmType(text))
        Fail("FarmTypeName differs from the reference");
    if (PastureTypeName(text) != (Reference(text) == 101 ? "\xB1\xB3\xBE\xB0" : "-"))
        Fail("PastureTypeName differs from the reference");
    return 0;
}
