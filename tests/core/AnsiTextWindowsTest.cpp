// On Windows the conversions are the system's own: the farm text's table comes
// from WideCharToMultiByte(936, 0, ...) and the display's from
// MultiByteToWideChar(936, ...). These tables hold them to the system byte for
// byte, over the whole Basic Multilingual Plane and every double-byte pair.

#include "AnsiText.h"

#include <cstdio>
#include <string>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "HexText.h"
#include "Utf8Encode.h"

namespace {

// The bytes the farm reader cuts records and fields at.
bool IsMarkerByte(char byte)
{
    return std::string_view("\",{}\\").find(byte) != std::string_view::npos;
}

} // namespace

// The system's standard conversion with no flags, one code unit at a time;
// a look-alike that would be a marker byte is "?" instead, on every platform.
TEST(Utf8ToAnsiOnWindows, AgreesWithTheSystemForEveryCodeUnit)
{
    int mismatches = 0;
    int markerLookAlikes = 0;
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const wchar_t wide = static_cast<wchar_t>(unit);
        char bytes[8];
        const int written = WideCharToMultiByte(936, 0, &wide, 1, bytes, sizeof bytes, nullptr, nullptr);
        ASSERT_GT(written, 0) << "U+" << std::hex << unit;
        std::string expected(bytes, static_cast<std::size_t>(written));
        if (unit >= 0x80 && expected.size() == 1 && IsMarkerByte(expected[0])) {
            expected = "?";
            ++markerLookAlikes;
        }
        const std::string actual = Utf8ToAnsi(EncodeUtf8(static_cast<char16_t>(unit)));
        if (actual != expected && ++mismatches <= 10)
            ADD_FAILURE() << "U+" << std::hex << unit << ": " << Hex(actual) << " vs the system's "
                          << Hex(expected);
    }
    EXPECT_EQ(mismatches, 0);
    std::printf("look-alikes that would be marker bytes, written as \"?\": %d\n", markerLookAlikes);
}

// Every lead and trail byte pair, decoded by the system with invalid
// characters refused, against what the display shows.
TEST(AnsiToUtf8OnWindows, AgreesWithTheSystemForEveryDoubleBytePair)
{
    int characters = 0;
    int mismatches = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
            wchar_t wide[2];
            const int written = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair, 2, wide, 2);
            const std::string actual = AnsiToUtf8(std::string_view(pair, 2));
            std::string expected;
            if (written == 1) {
                ++characters;
                AppendUtf8(expected, static_cast<char16_t>(wide[0]));
            } else {
                // Not a character: one replacement character, the trail byte
                // kept where it is ASCII.
                expected = "\xEF\xBF\xBD";
                if (trail < 0x80)
                    expected += static_cast<char>(trail);
            }
            if (actual != expected && ++mismatches <= 10)
                ADD_FAILURE() << std::hex << lead << ' ' << trail << ": " << Hex(actual) << " vs "
                              << Hex(expected);
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(characters, 20000);
}
