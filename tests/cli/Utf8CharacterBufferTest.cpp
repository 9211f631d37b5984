// The stream buffer in front of a Windows console: it hands on whole UTF-8
// characters however the writes cut them, and drops a leading byte-order mark.

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utf8CharacterBuffer.h"

namespace {

TEST(Utf8CharacterBufferTest, WholeCharactersLength)
{
    const struct
    {
        std::string text;
        std::size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"江", 3},
        {"a\xE6\xB1", 1},        // 江 without its last byte
        {"a\xE6", 1},            // and without two
        {"\xF0\x9F\x90", 0},     // a four-byte character cut short
        {"\xF0\x9F\x90\x84", 4}, // and whole
        {"a\xC2", 1},            // a two-byte lead at the end
        {"a\x80\x80\x80", 4},    // stray continuation bytes go as they are
        {"\xFF", 1},             // no UTF-8 at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(WholeCharactersLength(c.text), c.whole);
    }
}

TEST(Utf8CharacterBufferTest, WritesCutInsideACharacterReachTheSinkWhole)
{
    std::vector<std::string> handed;
    {
        Utf8CharacterBuffer buffer(
            [&handed](std::string_view utf8) {
                handed.emplace_back(utf8);
                return true;
            },
            true);
        std::ostream out(&buffer);
        const std::string text = "\xEF\xBB\xBFID号\t江南\n";
        // One byte a write, a flush after each: every piece the sink gets is
        // whole characters, the mark is gone.
        for (const char byte : text) {
            out.write(&byte, 1);
            out.flush();
        }
    }
    std::string joined;
    for (const std::string& piece : handed) {
        EXPECT_EQ(WholeCharactersLength(piece), piece.size()) << testing::PrintToString(piece);
        joined += piece;
    }
    EXPECT_EQ(joined, "ID号\t江南\n");
}

TEST(Utf8CharacterBufferTest, AMarkLaterOnOrUnaskedStays)
{
    std::string handed;
    const auto sink = [&handed](std::string_view utf8) {
        handed += utf8;
        return true;
    };
    {
        Utf8CharacterBuffer buffer(sink, false);
        std::ostream(&buffer) << "\xEF\xBB\xBF"
                              << "a" << std::flush;
    }
    EXPECT_EQ(handed, "\xEF\xBB\xBF"
                      "a");
    handed.clear();
    {
        Utf8CharacterBuffer buffer(sink, true);
        std::ostream(&buffer) << "a\xEF\xBB\xBF" << std::flush;
    }
    EXPECT_EQ(handed, "a\xEF\xBB\xBF");
}

TEST(Utf8CharacterBufferTest, ASinkThatFailsFailsTheStream)
{
    Utf8CharacterBuffer buffer([](std::string_view) { return false; }, false);
    std::ostream out(&buffer);
    out << "rows" << std::flush;
    EXPECT_FALSE(out);
}

} // namespace
