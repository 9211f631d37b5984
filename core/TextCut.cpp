/*
 * Turns raw field bytes into numbers, cut pieces and display text. StrToInt is the strict base:
 * ValidDays and both type-name lookups fall back on it, and its empty result becomes "-" there.
 * ReplaceText and EraseTextInPlace walk the text by the same character steps; one builds a new
 * string, the other shifts bytes within the old one. No state is kept between calls, so the only
 * progress carried over is the buffer view that CutBetween moves on for its caller.
 */
#include "TextCut.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "AsciiCase.h"
#include "Cp936Bytes.h"
#include "Cp936Texts.h"
#include "MarkerCut.h"
#include "MarkerFinder.h"

std::optional<std::int32_t> StrToInt(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    // A zero byte ends the text just as its last byte does.
    auto atEnd = [&] { return p == end || *p == '\0'; };

    while (!atEnd() && *p == ' ')
        ++p;
    // The sign is taken before the prefix, so "-$10" gives -16 while "$-10" fails at the "-".
    bool negative = false;
    if (!atEnd() && (*p == '-' || *p == '+'))
        negative = *p++ == '-';

    bool hex = false;
    if (!atEnd() && (*p == '$' || *p == 'x' || *p == 'X')) {
        hex = true;
        ++p;
    } else if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        hex = true;
        p += 2;
    }
    // Catches empty text, a lone sign and a bare prefix such as "0x", which would otherwise read
    // as 0.
    if (atEnd())
        return std::nullopt;

    // Anything past the limit fails, so the magnitude never needs more than
    // 33 bits.
    std::uint64_t value = 0;
    if (hex) {
        for (; !atEnd(); ++p) {
            const int digit = AsciiHexDigit(*p);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + static_cast<unsigned>(digit);
            if (value > 0xFFFFFFFFull)
                return std::nullopt;
        }
    } else {
        // The negative range reaches one further, so "-2147483648" passes and "2147483648" fails.
        const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
        for (; !atEnd(); ++p) {
            // A character below '0' wraps to a huge unsigned number, so one comparison rejects
            // both sides of the digit range.
            const auto digit = static_cast<unsigned>(*p - '0');
            if (digit > 9)
                return std::nullopt;
            value = value * 10 + digit;
            if (value > limit)
                return std::nullopt;
        }
    }

    // Hexadecimal reads the 32-bit pattern as signed first; negating the
    // smallest value wraps back onto itself.
    auto pattern = static_cast<std::uint32_t>(value);
    // Unsigned negation is defined for every pattern: "$FFFFFFFF" reads as -1, and "-$FFFFFFFF" as
    // 1.
    if (negative)
        pattern = 0u - pattern;
    return static_cast<std::int32_t>(pattern);
}

// An empty result may also mean adjacent markers; only the buffer's movement tells that from a
// missing start marker. An empty start marker is never found.
std::string_view CutBetween(std::string_view& buffer, std::string_view start, std::string_view end)
{
    return MarkerCut(MarkerFinder(start), MarkerFinder(end), buffer);
}

std::string ReplaceText(std::string_view source, std::string_view oldPattern, std::string_view newPattern)
{
    if (oldPattern.empty())
        return std::string(source);
    // Without a zero byte find gives npos, and min then picks the full size. Bytes from the zero
    // onward are still copied to the result.
    const std::size_t end = std::min(source.find('\0'), source.size());
    const std::size_t m = oldPattern.size();

    // pos + m never passes the end of the search.
    auto matchesAt = [&](std::size_t pos) {
        return AsciiEqualsNoCase(std::string_view(source.data() + pos, m), oldPattern);
    };
    auto charSize = [&](std::size_t pos) {
        const auto c = static_cast<unsigned char>(source[pos]);
        return IsLeadByte(c) ? 2 : 1;
    };

    std::string result;
    result.reserve(source.size());
    std::size_t copied = 0;
    // pos always stands on the first byte of a character.
    for (std::size_t pos = 0; pos + m <= end;) {
        if (!matchesAt(pos)) {
            pos += charSize(pos);
            continue;
        }
        result.append(source.substr(copied, pos - copied));
        result.append(newPattern);
        copied = pos + m;
        // Steps by whole characters, so if the match ends on a lead byte, pos lands one past
        // copied and the search does not resume on its trail. That trail byte is still kept, since
        // copying starts at copied.
        while (pos < copied)
            pos += charSize(pos);
    }
    result.append(source.substr(copied));
    return result;
}

std::size_t EraseTextInPlace(std::span<char> text, std::string_view pattern)
{
    const std::string_view source(text.data(), text.size());
    if (pattern.empty())
        return text.size();
    const std::size_t end = std::min(source.find('\0'), source.size());
    const std::size_t m = pattern.size();
    const auto charSize = [&](std::size_t pos) {
        return IsLeadByte(static_cast<unsigned char>(source[pos])) ? 2 : 1;
    };

    // Bytes move only forward, so the search reads what still stands ahead of
    // the write position: `written` never passes `copied`.
    std::size_t written = 0;
    std::size_t copied = 0;
    // Moves the kept stretch [copied, upTo) down to written; memmove because the two ranges can
    // overlap. Erasing "--" from "a--b--c" leaves a in place, moves b to 1 and c to 2, and returns
    // 3.
    const auto keep = [&](std::size_t upTo) {
        if (written != copied)
            std::memmove(text.data() + written, text.data() + copied, upTo - copied);
        written += upTo - copied;
    };
    for (std::size_t pos = 0; pos + m <= end;) {
        if (!AsciiEqualsNoCase(source.substr(pos, m), pattern)) {
            pos += charSize(pos);
            continue;
        }
        keep(pos);
        copied = pos + m;
        while (pos < copied)
            pos += charSize(pos);
    }
    // The tail includes any zero byte and what follows it. Bytes past the returned length are
    // leftovers, so the caller must cut the text there.
    keep(text.size());
    return written;
}

std::string ValidDays(std::string_view seconds)
{
    DaysText room;
    // The view points into the local room, so it has to be copied before returning.
    return std::string(ValidDays(seconds, room));
}

std::string_view ValidDays(std::string_view seconds, DaysText& room)
{
    // Only the exact text "0" is caught here; "00" or "86399" gives "0" days.
    if (seconds == "0")
        return "-";
    // Catalogues write plain second counts: up to nine digits cannot overflow,
    // so they need none of the general conversion's checks.
    if (!seconds.empty() && seconds.size() <= 9) {
        std::uint32_t value = 0;
        // A non-digit only clears the flag; the value it spoils is unsigned, so it wraps
        // harmlessly and is dropped. "604800" gives 7, while "-5" or "0x15180" goes on to
        // StrToInt.
        bool digits = true;
        for (const char c : seconds) {
            const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c)) - '0';
            digits &= digit <= 9;
            value = value * 10 + digit;
        }
        if (digits) {
            const auto written = std::to_chars(room.data(), room.data() + room.size(), value / 86400);
            return std::string_view(room.data(), written.ptr);
        }
    }
    // Empty or unreadable counts fail here too.
    const auto value = StrToInt(seconds);
    if (!value)
        return "-";
    // Division truncates toward zero, so -86401 seconds gives -1.
    const auto written = std::to_chars(room.data(), room.data() + room.size(), *value / 86400);
    return std::string_view(room.data(), written.ptr);
}

std::string FarmTypeName(std::string_view code)
{
    return std::string(FarmTypeNameText(code));
}

std::string PastureTypeName(std::string_view code)
{
    return std::string(PastureTypeNameText(code));
}

std::string_view FarmTypeNameText(std::string_view code)
{
    // A single character skips the conversion; a non-digit lands outside 1 to 4 and so reaches the
    // default, as does the 0 standing in for failed input.
    const int number = code.size() == 1 ? code[0] - '0' : StrToInt(code).value_or(0);
    switch (number) {
    case 1:
        return kTypeBackground.cp936;
    case 2:
        return kTypeHouse.cp936;
    case 3:
        return kTypeFence.cp936;
    case 4:
        return kTypeKennel.cp936;
    default:
        return "-";
    }
}

std::string_view PastureTypeNameText(std::string_view code)
{
    // An empty optional never equals 101, so unreadable codes give "-" too.
    return StrToInt(code) == 101 ? kTypeBackground.cp936 : "-";
}
