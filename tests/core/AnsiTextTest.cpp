/*
 * Holds the conversions between UTF-8 and code page 936 to tables of bytes and to the platform's
 * own converter. Tables of Case rows mostly go through ExpectCases, while the sweeps ask
 * PlainSystemConversion, built on the Win32 calls or on iconv, for the expected bytes. That helper
 * refuses characters the code page lacks, so replacements and look-alikes are covered by the
 * tables alone. The way back, AnsiToUtf8, is checked partly through Utf8ToAnsi, so a change to the
 * forward conversion can fail the round trips as well.
 */
#include "AnsiText.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "Cp936Encoder.h"
#include "Cp936Texts.h"
#include "HexText.h"
#include "Utf8Encode.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "IconvHandle.h"
#endif

using namespace std::string_literals;

namespace {

// The texts are std::string, not C strings, because some rows hold zero bytes; those literals need
// the s suffix, or the text would end at the first zero.
struct Case
{
    const char* name;
    std::string input;
    // An empty string here stands for a rejected text as well as an empty one, since Utf8ToAnsi
    // returns nothing that tells them apart.
    std::string expected;
};

#ifdef _WIN32
// The system's own UTF-8 to code page 936 conversion of the characters the code
// page holds; false when the text has any other.
bool PlainSystemConversion(std::string input, std::string& output)
{
    // Empty input is answered before the system is asked, because MultiByteToWideChar fails on a
    // length of zero and the text would look refused.
    output.clear();
    if (input.empty())
        return true;
    // This first call only measures. With MB_ERR_INVALID_CHARS malformed UTF-8 yields 0 instead of
    // replacement characters, so it ends as a refusal.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, input.data(),
                                          static_cast<int>(input.size()), nullptr, 0);
    if (units <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, input.data(), static_cast<int>(input.size()),
                        wide.data(), units);
    // Code page 936 needs at most two bytes for a UTF-16 unit, so this room suffices; the resize
    // below cuts it to what was written.
    output.assign(wide.size() * 2, '\0');
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS turns a would-be look-alike into the default character, which sets
    // usedDefault. Without the flag look-alikes would pass as characters the code page holds.
    const int written = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), units, output.data(),
                                            static_cast<int>(output.size()), nullptr, &usedDefault);
    if (written <= 0 || usedDefault)
        return false;
    output.resize(static_cast<std::size_t>(written));
    return true;
}
#else
// The C library's own UTF-8 to code page 936 conversion with no flags; false
// when it refuses the text.
bool PlainSystemConversion(std::string input, std::string& output)
{
    // Opened once and kept for all calls, since the sweep over the Basic Multilingual Plane comes
    // here tens of thousands of times.
    static const IconvHandle cd = OpenIconv("CP936", "UTF-8");
    output.assign(input.size() * 2 + 8, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    // Null buffers put the shared descriptor back in its initial state, so a text refused in an
    // earlier call cannot affect this one.
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    // The error value covers malformed input, input that ends inside a character and characters
    // without a counterpart. On success outLeft is the unused room, which the resize takes off.
    if (iconv(cd.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
        return false;
    output.resize(output.size() - outLeft);
    return true;
}
#endif

// Both sides are compared as hex so that a failure prints readable bytes, not text in a foreign
// encoding. A failing row does not stop the rows after it.
void ExpectCases(const Case* begin, const Case* end, std::string (*convert)(std::string_view))
{
    for (const Case* c = begin; c != end; ++c)
        EXPECT_EQ(Hex(convert(c->input)), Hex(c->expected)) << c->name;
}

} // namespace

// The lead byte alone decides the length, and three-byte values keep 16 bits. F4 B8 AD gives 4000
// + 0E00 + 2D = 4E2D, written D6 D0; the 81 81 left over gives 40 + 01 = 41, the letter A.
// Literals are split before such letters because a hex escape would swallow them as further
// digits.
TEST(Utf8ToAnsi, DecodesLeniently)
{
    // clang-format off
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii unchanged", "<item_info>{\"id\":\"1\"}", "<item_info>{\"id\":\"1\"}"},
        {"chinese", "\xE8\x83\x8C\xE6\x99\xAF\xE7\x8B\x97\xE7\xAA\x9D", "\xB1\xB3\xBE\xB0\xB9\xB7\xCE\xD1"},
        {"zero bytes kept", "a\0b\0"s, "a\0b\0"s},
        {"overlong zero", "x\xC0\x80y"s, "x\0y"s},
        {"overlong two bytes", "\xC1\x81", "A"},
        {"overlong three bytes", "\xE0\x81\x81", "A"},
        {"0x80-0x9F open two bytes", "\x81\x81", "A"},
        {"0xA0-0xBF open three bytes, low 16 bits kept", "\xA0\x81\x81", "A"},
        {"four bytes read as three, the fourth opens its own", "\xF4\xB8\xAD\x81\x81", "\xD6\xD0" "A"},
        {"euro sign is byte 0x80", "\xE2\x82\xAC", "\x80"},
        {"two-byte character with a double-byte form", "\xC2\xB7", "\xA1\xA4"},
    };
    // clang-format on
    ExpectCases(std::begin(cases), std::end(cases), Utf8ToAnsi);
}

// Nothing converted before the bad byte may be returned, however far the conversion had come. A
// sequence the text ends in counts as malformed too: after F0 9F 98 the emoji's last byte 80 opens
// a two-byte sequence with nothing behind it.
TEST(Utf8ToAnsi, RejectsTheWholeTextOnAMalformedSequence)
{
    // Long enough that the bad byte comes only after several sixteen-byte steps of plain ASCII.
    const std::string longAscii(100, 'a');
    // clang-format off
    const Case cases[] = {
        {"bad further byte of two", "abc\xC3(def", ""},
        {"bad second byte of three", "\xE4(\xAD", ""},
        {"bad third byte of three", "\xE4\xB8(", ""},
        {"further byte above 0xBF", "\xE4\xB8\xC0", ""},
        {"continuation byte alone opens a sequence", "\x80" "A", ""},
        {"bad byte after a long ascii run", longAscii + "\xC3\x28" + longAscii, ""},
        {"bad byte after good chinese", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4", ""},
        {"ends inside two bytes", "ab\xC3", ""},
        {"ends inside three bytes", "ab\xE4\xB8", ""},
        {"ends after a four-byte sequence", "\xF4\xB8\xAD\x81", ""},
        {"emoji at the end", "ok \xF0\x9F\x98\x80", ""},
    };
    // clang-format on
    ExpectCases(std::begin(cases), std::end(cases), Utf8ToAnsi);
}

// Converted where it lies, a rejected text is told apart from an empty one by
// the result, not by comparing texts.
TEST(Utf8ToAnsiInPlace, SaysRejectedAndConvertsOverTheBytes)
{
    const struct
    {
        const char* name;
        std::string text;
        // No value means rejected, while an empty string is a successful conversion of empty text.
        std::optional<std::string> expected;
    } cases[] = {
        {"empty text", "", ""},
        {"ASCII stays", "{\"id\": 1}", "{\"id\": 1}"},
        {"Chinese shrinks", "a\xE8\x83\x8C\xE6\x99\xAF", "a\xB1\xB3\xBE\xB0"},
        {"malformed sequence", "abc\xC3(def", std::nullopt},
        {"ends inside a sequence", "ab\xE4\xB8", std::nullopt},
    };
    for (const auto& c : cases) {
        // The span below covers only c.text; the four extra bytes behind it show whether the
        // conversion writes past its end.
        std::string bytes = c.text + "tail";
        const std::optional<std::size_t> size =
            Utf8ToAnsiInPlace(std::span<char>(bytes.data(), c.text.size()));
        // Must stop the test on a mismatch, as the lines below read c.expected whenever size has a
        // value.
        ASSERT_EQ(size.has_value(), c.expected.has_value()) << c.name;
        if (size) {
            EXPECT_EQ(Hex(std::string_view(bytes).substr(0, *size)), Hex(*c.expected)) << c.name;
        }
        // Bytes behind the span are never touched.
        EXPECT_EQ(std::string_view(bytes).substr(c.text.size()), "tail") << c.name;

        // The overload that takes a string has to agree with the span one, both on rejection and
        // on the resulting bytes; here the returned string must already have the converted length.
        const std::optional<std::string> converted = Utf8ToAnsiInPlace(std::string(c.text));
        ASSERT_EQ(converted.has_value(), c.expected.has_value()) << c.name;
        if (converted) {
            EXPECT_EQ(Hex(*converted), Hex(*c.expected)) << c.name;
        }
    }
}

// Unlike a malformed sequence, a well-formed one the code page lacks costs only itself. Surrogates
// are taken one at a time: ED A0 BD and ED B8 80 are two three-byte sequences, so the pair becomes
// two question marks and the letters around it stay.
TEST(Utf8ToAnsi, CharactersOutsideTheCodePage)
{
    // clang-format off
    const Case cases[] = {
        {"surrogate high half", "\xED\xA0\x80", "?"},
        {"surrogate low half", "\xED\xBF\xBF", "?"},
        {"surrogate pair gives two", "a\xED\xA0\xBD\xED\xB8\x80z", "a??z"},
        {"no look-alike", "\xEA\xB0\x80", "?"},
#ifndef _WIN32
        // What glibc offers as look-alikes. Windows offers its own best-fit
        // characters; AnsiTextWindowsTest holds those to the system.
        {"one-character look-alike kept: non-breaking hyphen", "x\xE2\x80\x91y", "x-y"},
        {"one-character look-alike kept: single angle quote", "\xE2\x80\xB9", "<"},
        {"look-alike of three characters: copyright (C)", "\xC2\xA9", "?"},
        {"look-alike of five characters: one half \" 1/2 \"", "a\xC2\xBD" "b", "a?b"},
        {"look-alike of two characters: sharp s ss", "\xC3\x9F", "?"},
        {"look-alike ligature ffi", "\xEF\xAC\x83", "?"},
        {"look-alike is a quote: double high-reversed-9 quote", "\xE2\x80\x9F", "?"},
        {"look-alike is a quote: Hebrew gershayim", "\xD7\xB4", "?"},
        {"look-alike is a comma: single low-9 quote", "\xE2\x80\x9A", "?"},
        {"look-alike is a comma: cedilla", "\xC2\xB8", "?"},
        {"look-alike is a backslash: set minus", "\xE2\x88\x96", "?"},
        {"zero-width character is not dropped", "a\xE2\x80\x8B" "b", "a?b"},
        {"byte order mark", "\xEF\xBB\xBFx", "?x"},
#endif
    };
    // clang-format on
    ExpectCases(std::begin(cases), std::end(cases), Utf8ToAnsi);
}

// Whatever converter offers the look-alikes, one character that cannot end a
// field survives and anything else is the default character.
TEST(LookAlikeOrDefault, KeepsOneFieldSafeCharacter)
{
    // clang-format off
    const Case cases[] = {
        {"letter", "A", "A"},
        {"double-byte character", "\xA1\xAE", "\xA1\xAE"},
        {"several characters", "(C)", "?"},
        {"two single bytes", "ss", "?"},
        {"lone lead byte", "\x81", "?"},
        {"lead byte without a trail", "\x81\x7F", "?"},
        {"nothing", "", "?"},
        {"quote", "\"", "?"},
        {"comma", ",", "?"},
        {"opening brace", "{", "?"},
        {"closing brace", "}", "?"},
        {"backslash", "\\", "?"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(Hex(LookAlikeOrDefault(c.input)), Hex(c.expected)) << c.name;
}

// The output never outgrows the input, however many characters in a row
// fall back to the default character. With glibc's look-alikes.
#ifndef _WIN32
TEST(Utf8ToAnsi, ManyLookAlikesInARow)
{
    std::string input;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        input += "\xC2\xA9\xEF\xAC\x83\xE2\x80\x91";
        expected += std::string(2, '?') + "-";
    }
    EXPECT_EQ(Utf8ToAnsi(input), expected);
}
#endif

TEST(Utf8ToAnsi, MatchesTheSystemForEveryCharacterItConverts)
{
    // Counts the characters really compared. Without the lower bound at the end, a system
    // converter that refused everything would let the test pass.
    int converted = 0;
    int mismatches = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        // Surrogates are no characters of their own and have no valid UTF-8 form, so the system
        // has no answer to compare with.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string utf8 = EncodeUtf8(static_cast<char16_t>(c));
        std::string expected;
        if (!PlainSystemConversion(utf8, expected))
            continue;
        ++converted;
        const std::string actual = Utf8ToAnsi(utf8);
        // The increment runs only on a mismatch, so all mismatches are counted but just the first
        // five are printed.
        if (actual != expected && ++mismatches <= 5)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": " << Hex(actual) << " vs "
                          << Hex(expected);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(converted, 20000);
}

// ASCII runs of every length around the eight- and sixteen-byte steps, between
// characters of one, two and three bytes, converted in one piece. Converted in
// place, each run is written further and further before where it is read.
TEST(Utf8ToAnsi, MatchesTheSystemOnMixedText)
{
    // The last entry is a zero byte, whose length as a C string would be 0; the append below
    // therefore gives its length as 1.
    const char* const others[] = {"\xE4\xB8\xAD", "\xC2\xB7", "\xE7\xAA\x9D\xE5\xB1\x8B", "\0"};
    std::string text;
    for (int run = 0; run < 40; ++run) {
        // The bytes run from '!' to 'z' and start elsewhere for each run, so a byte copied from
        // the wrong place is likely to differ.
        for (int i = 0; i < run; ++i)
            text += static_cast<char>('!' + (run * 7 + i) % 90);
        const char* other = others[run % 4];
        text.append(other, run % 4 == 3 ? 1 : std::char_traits<char>::length(other));
    }
    std::string expected;
    ASSERT_TRUE(PlainSystemConversion(text, expected));
    EXPECT_EQ(Hex(Utf8ToAnsi(text)), Hex(expected));
    // A rejection becomes a word that cannot equal the expected bytes, so it fails the comparison
    // instead of reading an absent value.
    EXPECT_EQ(Hex(Utf8ToAnsiInPlace(text).value_or("rejected")), Hex(expected));
    // Tails of 61 to 83 bytes move the start through the eight- and sixteen-byte steps. The last
    // 46 bytes are six of Chinese, 39 of ASCII and a zero, with 38 of ASCII before them, so no
    // tail begins inside a character.
    for (std::size_t cut = 1; cut < 24; ++cut) {
        const std::string_view tail = std::string_view(text).substr(text.size() - 60 - cut);
        ASSERT_TRUE(PlainSystemConversion(std::string(tail), expected));
        EXPECT_EQ(Hex(Utf8ToAnsi(tail)), Hex(expected)) << "tail of " << tail.size();
    }
}

// Holds only for characters the code page has; one that became a question mark or a look-alike
// would not come back.
TEST(AnsiToUtf8, RoundTripsConvertedText)
{
    // clang-format off
    const std::string texts[] = {
        "",
        "plain ascii 123",
        "\xE8\x83\x8C\xE6\x99\xAF-\xE7\x8B\x97\xE7\xAA\x9D\xE5\xB1\x8B\xE5\xAD\x90\xE6\xA0\x85\xE6\xA0\x8F",
        "price \xE2\x82\xAC" "5 \xC2\xB7 \xE2\x80\xA6",
        "nul\0inside"s,
    };
    // clang-format on
    for (const std::string& text : texts) {
        const std::string ansi = Utf8ToAnsi(text);
        EXPECT_EQ(AnsiToUtf8(ansi), text) << Hex(text);
    }
    EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(AnsiToUtf8, EveryDoubleByteCharacterRoundTrips)
{
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = AnsiToUtf8(std::string_view(pair, 2));
            // Skips pairs that are no character. A single UTF-16 unit takes at most three bytes in
            // UTF-8, so four bytes mean a replacement character followed by the ASCII trail byte
            // that was kept.
            if (utf8 == "\xEF\xBF\xBD" || utf8.size() == 4)
                continue;
            ++characters;
            ASSERT_EQ(Hex(Utf8ToAnsi(utf8)), Hex(std::string_view(pair, 2))) << Hex(utf8);
        }
    }
    EXPECT_GT(characters, 20000);
}

// After a bad lead byte, decoding goes on at the next byte if that is ASCII or cannot be a trail:
// B1 35 B1 B3 gives a replacement character, the digit 5 and a whole character. A high trail byte
// of an unassigned pair is consumed with its lead.
TEST(AnsiToUtf8, BadBytesBecomeReplacementCharactersAndTheRestIsKept)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // clang-format off
    const Case cases[] = {
        {"byte 0xFF", "a\xFF" "b", "a" + fffd + "b"},
        {"lead byte at the end", "ab\xB1", "ab" + fffd},
        {"lead byte before a digit", "\xB1" "5\xB1\xB3", fffd + "5\xE8\x83\x8C"},
        {"lead byte before 0x7F", "\xB1\x7F", fffd + "\x7F"},
        {"lead byte before 0xFF", "\xB1\xFF" "x", fffd + fffd + "x"},
#ifndef _WIN32
        // Pairs glibc leaves unassigned. Windows maps its user-defined areas to
        // private-use characters; AnsiTextWindowsTest holds it to the system.
        {"unassigned pair with an ascii trail keeps the trail", "\xA1\x40", fffd + "@"},
        {"unassigned pair with a high trail is one character", "\xAA\xA1" "z", fffd + "z"},
#endif
        {"zero byte kept", "\xB1\0"s, fffd + "\0"s},
    };
    // clang-format on
    ExpectCases(std::begin(cases), std::end(cases), AnsiToUtf8);
}

// The program's fixed texts are their UTF-8 spellings in code page 936.
TEST(Cp936Texts, AreTheirUtf8SpellingsConverted)
{
    // Both directions are needed: a spelling with a look-alike character could pass the first
    // check, but its bytes would decode to the look-alike and fail the second.
    for (const Cp936Text& text : kCp936Texts) {
        EXPECT_EQ(Utf8ToAnsi(text.utf8), text.cp936) << text.utf8;
        EXPECT_EQ(AnsiToUtf8(text.cp936), text.utf8) << text.utf8;
    }
}
