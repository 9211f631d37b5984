/*
 * Checks cutting a piece out of a text between two markers, and replacing or erasing a pattern, on
 * bytes where a double-byte character may contain a marker byte. CutBetween returns the piece and
 * moves the front of the caller's view past the end marker, so repeated calls read a text from
 * front to back. A table gives its exact results, and random texts compare it with
 * ReferenceCutBetween. ReplaceText is checked from a second table, whose erasing cases also go
 * through EraseTextInPlace.
 */
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "CaseName.h"
#include "CatalogueReference.h"
#include "TextCut.h"

namespace {

using namespace std::string_literals;

struct CutCase
{
    const char* name;
    std::string buffer;
    std::string start;
    std::string end;
    std::string result;
    std::string rest;
};

// Without a start marker the buffer stays whole. With a start but no end marker the result is
// empty, yet the buffer loses the start marker and then the end marker's length less one: "hello"
// without "</e>" drops 4 - 1 = 3 bytes and leaves "lo". If fewer bytes remain, nothing is left.
const CutCase kCutCases[] = {
    {"first of two", "ab[x]cd[y]", "[", "]", "x", "cd[y]"},
    {"second of two", "cd[y]", "[", "]", "y", ""},
    {"nothing left", "", "[", "]", "", ""},
    {"start marker absent", "abc]def", "[", "]", "", "abc]def"},
    {"empty start marker", "ab[x]", "", "]", "", "ab[x]"},
    {"start marker longer than buffer", "ab", "abc", "]", "", "ab"},
    {"one-byte end marker absent", "ab[xyz", "[", "]", "", "xyz"},
    {"four-byte end marker absent", "a<s>hello", "<s>", "</e>", "", "lo"},
    {"missing end marker longer than the rest", "a<s>he", "<s>", "</item>", "", ""},
    {"end marker right behind start", "[]rest", "[", "]", "", "rest"},
    {"end marker before start is not used", "]a[b]c", "[", "]", "b", "c"},
    {"markers are case-sensitive", R"("Exp": 5, "exp": 7,)", R"("exp": )", ",", "7", ""},
    {"empty end marker counts as missing", "a[bc", "[", "", "", "bc"},
    {"multi-byte end marker", R"(x"name": "n"}, "id": 1)", R"("name": ")", R"("},)", "n", R"( "id": 1)"},
    {"zero bytes are ordinary bytes", "a\0[b\0]c"s, "[", "]", "b\0"s, "c"},
    // A lead byte takes the next byte as its trail, whatever it is.
    {"end marker as trail byte is skipped", "[\x81]x]y", "[", "]", "\x81]x", "y"},
    {"start marker as trail byte is skipped", "\x81[a[b]", "[", "]", "b", ""},
    {"two lead bytes make a whole character", "[\x81\x81]x", "[", "]", "\x81\x81", "x"},
    {"three lead bytes leave a trail", "[\x81\x81\x81]x]", "[", "]", "\x81\x81\x81]x", ""},
    {"byte below the lead range ends the run", "[\x81\x40\x81]x", "[", "]", "", "\x81\x40\x81]x"},
    {"0x80 and 0xFF are single bytes", "[\x80]\xFF]", "[", "]", "\x80", "\xFF]"},
    {"GBK brace trail inside a name", "{\"n\":\"\x81}\x81{\"}", "\"n\":\"", "\"", "\x81}\x81{", "}"},
    {"multi-byte marker on a trail byte", "\x81\"a\": 1, \"a\": 2,", "\"a\": ", ",", "2", ""},
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutBetweenTest : public testing::TestWithParam<CutCase>
{
};

TEST_P(CutBetweenTest, Cases)
{
    const CutCase& c = GetParam();
    std::string_view buffer = c.buffer;
    const std::string_view result = CutBetween(buffer, c.start, c.end);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(buffer, c.rest);
    // The view only ever moves its front: it still ends where the text ends,
    // and the result is a stretch of the same text.
    EXPECT_EQ(buffer.data() + buffer.size(), c.buffer.data() + c.buffer.size());
    // An empty result is left out, as its pointer need not lie within the text.
    if (!result.empty()) {
        EXPECT_GE(result.data(), c.buffer.data());
        EXPECT_LE(result.data() + result.size(), buffer.data());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CutBetweenTest, testing::ValuesIn(kCutCases), CaseName<CutCase>);

TEST(CutBetween, SuccessiveCutsReadFrontToBack)
{
    // The views refer to this string's bytes, so it has to outlive them.
    const std::string text = "ab[x]cd[y]";
    std::string_view buffer = text;
    EXPECT_EQ(CutBetween(buffer, "[", "]"), "x");
    EXPECT_EQ(CutBetween(buffer, "[", "]"), "y");
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(CutBetween(buffer, "[", "]"), "");
    EXPECT_EQ(buffer, "");
}

// Random texts over a small alphabet rich in lead bytes and marker bytes, with
// markers that are ASCII, double-byte characters and long enough for the
// block search.
TEST(CutBetween, AgreesWithCharacterWalkOnRandomTexts)
{
    // 0x81, 0xB0 and 0xFE are lead bytes, whereas 0x80 and 0xFF stand alone; mixed with brackets
    // and quotes they often hide a marker in a trail byte.
    const std::string alphabet = "[]{}\"ab \x81\xB0\xFE\x40\x80\xFF"s + '\0';
    const std::string markers[] = {
        "[", "]", "}", "\"a", "a]", "\x81}", "\xB0[", "]\x81", "[ab\"]", "}a \"b[\xB0", "[[[[[[[[[[[[[[[[[["};
    std::mt19937 random(936);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 80, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        const std::string& start = markers[random() % std::size(markers)];
        // Both markers are drawn independently, so they may also be the same.
        const std::string& end = markers[random() % std::size(markers)];

        // The reference shortens its own copy, leaving the text under the view untouched; the
        // result and the remainder must then both agree.
        std::string expected = text;
        const std::string expectedResult = ReferenceCutBetween(expected, start, end);
        std::string_view view = text;
        ASSERT_EQ(CutBetween(view, start, end), expectedResult) << testing::PrintToString(text);
        ASSERT_EQ(view, expected) << testing::PrintToString(text);
    }
}

struct ReplaceCase
{
    std::string source;
    std::string oldPattern;
    std::string newPattern;
    std::string expected;
};

TEST(ReplaceText, Cases)
{
    // Matching ignores letter case, unlike CutBetween, and never looks again at what it has
    // written: "aaaa" with "aa" to "a" gives "aa", and the pattern left when `""},},` loses its
    // middle stays. Replacing stops at a zero byte, so the comma behind it survives, as does one
    // that is a trail byte.
    const ReplaceCase cases[] = {
        {R"(a"},b"},c)", R"("},)", "", "abc"},
        {R"(""},},)", R"("},)", "", R"("},)"},
        {"", "x", "y", ""},
        {"abc", "", "y", "abc"},
        {"aXbxc", "x", "-", "a-b-c"},
        {"ABab", "ab", "(ab)", "(ab)(ab)"},
        {"aaaa", "aa", "a", "aa"},
        {"a,b\0a,b"s, ",", "", "ab\0a,b"s},
        {"\x81,a,", ",", "", "\x81,a"},
        {"\x81\x81,", ",", "", "\x81\x81"},
        {"\xB0\"},x\"},", R"("},)", "", "\xB0\"},x"},
        {R"(ab"},"},cd"},)", R"("},)", "", "abcd"},
        {R"(ab"},cd)", "", "", R"(ab"},cd)"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(ReplaceText(c.source, c.oldPattern, c.newPattern), c.expected)
            << testing::PrintToString(c.source);
        // EraseTextInPlace takes no replacement, so only cases that erase apply to it.
        if (!c.newPattern.empty())
            continue;
        // In place, the same bytes.
        std::string text = c.source;
        // The call returns the new length but leaves the string's size alone; the resize cuts off
        // the leftover bytes.
        text.resize(EraseTextInPlace(text, c.oldPattern));
        EXPECT_EQ(text, c.expected) << testing::PrintToString(c.source);
    }
}

} // namespace
