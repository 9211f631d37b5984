// The fetch's own checks of an answer's bytes, by tables: what the status
// line start, the chunk framing and the quote balance make of given bytes.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "AnswerFraming.h"
#include "CaseName.h"

namespace {

using namespace AnswerFraming;
using Kind = StatusLineStart::Kind;

TEST(AnswerFraming, StatusLineStart)
{
    const struct
    {
        std::string_view pending;
        bool emptyLinePassed;
        Kind kind;
        std::size_t emptyLine;
    } cases[] = {
        {"", false, Kind::NeedMore, 0},
        {"HTTP/1.1 20", false, Kind::NeedMore, 0},
        {"\r", false, Kind::NeedMore, 0},
        {"\r\n", false, Kind::NeedMore, 2},
        {"\r\nHTTP/1.1 200\r\n", false, Kind::Bare, 2},
        // Only one empty line is passed over; the second goes to the parser.
        {"\r\nHTTP/1.1 200\r\n", true, Kind::AsItStands, 0},
        {"\r\n\r\nHTTP/1.1 200 OK\r\n", false, Kind::AsItStands, 2},
        {"HTTP/1.1 200\r\n", false, Kind::Bare, 0},
        {"HTTP/1.0 404\r\nContent-Length: 0\r\n", false, Kind::Bare, 0},
        {"HTTP/1.1 200 OK\r\n", false, Kind::AsItStands, 0},
        {"HTTP/1.1 200 \r\n", false, Kind::AsItStands, 0},
        // Long enough to tell without the line's end.
        {"HTTP/1.1 200 O", false, Kind::AsItStands, 0},
        {"HTTP/1.1 2000\r\n", false, Kind::AsItStands, 0},
        {"HTTP/x.1 200\r\n", false, Kind::AsItStands, 0},
        {"HTTP/1.1 2x0\r\n", false, Kind::AsItStands, 0},
        {"SSH-2.0\r\n", false, Kind::AsItStands, 0},
        {"HTTP/1.1 200\n\n", false, Kind::AsItStands, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.pending)));
        const StatusLineStart start = ReadStatusLineStart(c.pending, c.emptyLinePassed);
        EXPECT_EQ(start.kind, c.kind);
        EXPECT_EQ(start.emptyLine, c.emptyLine);
    }
}

TEST(AnswerFraming, BareStatusLineGetsItsBlank)
{
    const auto repaired = RepairedStatusLine("HTTP/1.0 302\r\nLocation: /\r\n");
    EXPECT_EQ(std::string_view(repaired.data(), repaired.size()), "HTTP/1.0 302 \r\n");
}

TEST(AnswerFraming, QuotesCloseInLine)
{
    const struct
    {
        std::string_view line;
        bool closes;
    } cases[] = {
        {"5", true},
        {"5;a=b;c", true},
        {"5;a=\"b\"", true},
        {"5;a=\"\"", true},
        {"5;a=\"b;\\\"c\"", true},
        {"5;a=\"b\\\\\"", true},
        {"5;a=\"b", false},
        {"5;a=\"b\\\"", false},
        {"5;a=\"b\\", false},
        {"5;a=\"b\";c=\"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QuotesCloseInLine(c.line), c.closes) << c.line;
}

// Small limits, so that each case shows where they fall.
constexpr std::size_t kLine = 8;
constexpr std::size_t kTrailer = 10;

struct ChunkCase
{
    const char* name;
    std::string_view pending; // what the parser waits on
    ChunkFraming framing;
};

const ChunkCase kChunkCases[] = {
    {"nothing yet", "", ChunkFraming::WithinLimits},
    {"a chunk line under way", "5;a=b", ChunkFraming::WithinLimits},
    {"the line end of the chunk before", "\r\n5;abcde", ChunkFraming::WithinLimits},
    {"a chunk line at its limit", "5;abcdef", ChunkFraming::WithinLimits},
    {"a chunk line beyond its limit", "5;abcdefg", ChunkFraming::LineTooLong},
    {"beyond it after the chunk before", "\r\n5;abcdefg", ChunkFraming::LineTooLong},
    {"an unclosed quote", "5;a=\"b\r\nhello", ChunkFraming::UnclosedQuote},
    {"a quote closed after an escape", "5;\"\\\"\"\r\n", ChunkFraming::WithinLimits},
    {"a trailer under way", "0\r\nX-T: 1\r\n", ChunkFraming::WithinLimits},
    {"a trailer at its limit", "0\r\nX-T: 1\r\nX-", ChunkFraming::WithinLimits},
    {"a trailer beyond its limit", "0\r\nX-T: 1\r\nX-U", ChunkFraming::TrailerTooLarge},
};

class ChunkFramingTest : public testing::TestWithParam<ChunkCase>
{
};

void PrintTo(const ChunkCase& c, std::ostream* out)
{
    *out << c.name;
}

TEST_P(ChunkFramingTest, WholeAndByteByByte)
{
    const ChunkCase& c = GetParam();
    ChunkFramingScan whole;
    EXPECT_EQ(whole.Check(c.pending, kLine, kTrailer), c.framing);

    // The same bytes arriving one at a time, looked at after each: the scan
    // picks up where it stopped, a line end split between two looks included,
    // and ends with the same verdict.
    ChunkFramingScan trickled;
    ChunkFraming last = ChunkFraming::WithinLimits;
    for (std::size_t size = 0; size <= c.pending.size() && last == ChunkFraming::WithinLimits; ++size)
        last = trickled.Check(c.pending.substr(0, size), kLine, kTrailer);
    EXPECT_EQ(last, c.framing);
}

INSTANTIATE_TEST_SUITE_P(Framing, ChunkFramingTest, testing::ValuesIn(kChunkCases), CaseName<ChunkCase>);

} // namespace
