#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AllocationWatch.h"
#include "AnswerTexts.h"
#include "CaseName.h"
#include "CookieStore.h"
#include "HostileAnswers.h"
#include "LoopbackServer.h"
#include "MyHttp.h"

namespace {

using namespace std::chrono_literals;
using Answer = LoopbackServer::Answer;
using Ending = LoopbackServer::Ending;

const HttpLimits kShortLimits{2s, 500ms, 1500ms};
// Whatever a server sends, a fetch needs no single block larger than this:
// the read buffer plus a header block at its limit. Several cases send more.
constexpr std::size_t kAllocationBound = 1u << 20;
// Nor does it hold more than this at once, whatever it has been sent: a full
// cookie store, a header block, a chunk line or trailer section at its limit
// and the read buffer stay far below.
constexpr std::size_t kPeakBound = 64u << 20;

std::string HeaderLines(std::size_t count)
{
    std::string lines;
    for (std::size_t i = 0; i < count; ++i)
        lines += "X-Line-" + std::to_string(i) + ": filler\r\n";
    return lines;
}

// About `bytes` of interim answers, half of them with a bare status line.
std::string InterimBurst(std::size_t bytes)
{
    std::string answers;
    while (answers.size() < bytes)
        answers += "HTTP/1.1 100\r\n\r\nHTTP/1.1 102 Processing\r\n\r\n";
    return answers;
}

// What a fetch must end with: the body, or "" and the reason. A text of
// nullptr leaves the wording open where the system decides it (whether a
// closed connection reads as an end or a reset).
struct Outcome
{
    std::string body;
    FetchFailure failure = FetchFailure::None;
    const char* text = "";
};

Outcome Gives(std::string body)
{
    return {std::move(body)};
}

Outcome Fails(FetchFailure failure, const char* text)
{
    return {{}, failure, text};
}

struct HostileCase
{
    std::string name;
    std::vector<Answer> answers; // one per connection, in order
    Outcome outcome;
    // What the fetcher's cookie store holds afterwards: every answer comes
    // from one host, so never more than a domain's share.
    std::size_t cookies = 0;
};

std::vector<HostileCase> Cases()
{
    using enum FetchFailure;
    const std::string okAnswer = OkText("ok");
    std::vector<HostileCase> cases;
    const auto add = [&](std::string name, std::vector<Answer> answers, Outcome outcome,
                         std::size_t cookies = 0) {
        cases.push_back({std::move(name), std::move(answers), std::move(outcome), cookies});
    };

    // The idle limit is per read: a body that keeps flowing is taken however long it takes.
    {
        Answer slowBody = Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n");
        for (char byte : std::string("slow but steady!"))
            slowBody.Then(std::string(1, byte), 120ms);
        add("body a byte at a time", {slowBody}, Gives("slow but steady!"));
    }
    {
        Answer endless = Answer::Raw("HTTP/1.1 200 OK\r\n");
        for (int i = 0; i < 100; ++i)
            endless.Then("X-More: " + std::to_string(i) + "\r\n", 50ms);
        add("headers that never end, slowly", {endless.EndWith(Ending::Hold)},
            Fails(TimeLimit, "header time limit"));
    }
    add("headers that never end, quickly",
        {Answer::Raw("HTTP/1.1 200 OK\r\n" + HeaderLines(100'000)).EndWith(Ending::Hold)},
        Fails(HeaderTooLarge, "header too large"));
    add("100000 header lines",
        {Answer::Raw("HTTP/1.1 200 OK\r\n" + HeaderLines(100'000) + "Content-Length: 2\r\n\r\nok")},
        Fails(HeaderTooLarge, "header too large"));
    add("a Set-Cookie of 1 MB",
        {Answer::Raw("HTTP/1.1 200 OK\r\nSet-Cookie: big=" + std::string(1 << 20, 'c') +
                     "\r\nContent-Length: 2\r\n\r\nok")},
        Fails(HeaderTooLarge, "header too large"));
    // Beast holds a header line's length in 16 bits: one line beyond that
    // fails like a header beyond its limit.
    add("a header line of 70 KB",
        {Answer::Raw("HTTP/1.1 200 OK\r\nX-Long: " + std::string(70'000, 'x') +
                     "\r\nContent-Length: 2\r\n\r\nok")},
        Fails(HeaderTooLarge, "header too large"));

    // The cookie store keeps a domain's 50 newest cookies, whatever comes;
    // interim answers' cookies are not kept at all.
    add("20 interim answers of 30000 cookies", {Answer::Raw(FloodedInterimAnswers(20, false) + okAnswer)},
        Gives("ok"));
    // Cookies that are kept cost most: 6,000 or 2,000 an answer are enough to
    // show the caps hold, and stay quick in the Debug sanitizer build too,
    // where keeping one takes tens of microseconds.
    add("20 interim answers of 30000 new cookies, then 6000 more",
        {Answer::Raw(FloodedInterimAnswers(20, true) + "HTTP/1.1 200 OK\r\n" +
                     CookieLines("z", 1, 6000, true) + "Content-Length: 2\r\n\r\nok")},
        Gives("ok"), CookieStore::kMaxPerDomain);
    {
        std::vector<Answer> chain;
        for (int i = 0; i < 14; ++i)
            chain.push_back(
                Answer::Raw("HTTP/1.1 302 Found\r\nLocation: /" + std::to_string(i) + "\r\n" +
                            CookieLines(std::string(1, static_cast<char>('A' + i)), 1, 2000, true) +
                            "Content-Length: 0\r\n\r\n"));
        chain.push_back(Answer::Raw(okAnswer));
        add("14 redirects of 2000 new cookies each", chain, Gives("ok"), CookieStore::kMaxPerDomain);
    }
    // Past the first answer the default path is far beyond its limit, so only
    // the first answer's cookies are kept, and no cookie holds a copy of a
    // long path.
    add("long relative-redirect path with a cookie flood", LongPathCookieChain(10'000, 1, okAnswer),
        Gives("ok"), CookieStore::kMaxPerDomain);
    // 80 KB of cookies for the next request, more than one field holds: it
    // goes out with as many as fit.
    add("20 cookies of 4 KB over a redirect", BigCookiesOverARedirect(), Gives("ok"), 20);
    add("quoted Set-Cookie2 attributes",
        {Answer::Raw("HTTP/1.1 200 OK\r\nSet-Cookie2: a=1; Version=\"1\"; Path=\"/\"; Max-Age=\"0\", "
                     "b=2; Version=\"1\"; Domain=\".0.0.1\", c=3; Version=\"1\"; Path=\"/x\"; Port=\"1\", "
                     "d=4; Version=\"1\"; Path=\"/d\"\r\nContent-Length: 2\r\n\r\nok")},
        Gives("ok"), 1);

    add("chunk size not a number", {Answer::Raw(ChunkedText("zz\r\nhello\r\n0\r\n\r\n"))},
        Fails(Framing, "bad chunk"));
    add("negative chunk size", {Answer::Raw(ChunkedText("-5\r\nhello\r\n0\r\n\r\n"))},
        Fails(Framing, "bad chunk"));
    add("overflowing chunk size", {Answer::Raw(ChunkedText("1FFFFFFFFFFFFFFFFF\r\nhello\r\n0\r\n\r\n"))},
        Fails(Framing, "bad chunk"));
    add("huge chunk size, little data", {Answer::Raw(ChunkedText("FFFFFFF\r\nhello\r\n"))},
        Fails(Framing, "answer cut short"));
    // A chunk line and the trailer section have limits of their own, like the
    // header block; the body still has none.
    add("endless chunk line", {Endless(ChunkedText("5;"), "x", 64)},
        Fails(ChunkFramingTooLarge, "chunk line too long"));
    add("endless chunk line after a chunk", {Endless(ChunkedText("5\r\nhello\r\n5;ext="), "y", 64)},
        Fails(ChunkFramingTooLarge, "chunk line too long"));
    add("endless trailer", {Endless(ChunkedText("5\r\nhello\r\n0\r\n"), "X-Trailer: filler\r\n", 64)},
        Fails(ChunkFramingTooLarge, "trailer too large"));
    add("trailer line of 70 KB",
        {Answer::Raw(ChunkedText("5\r\nhello\r\n0\r\nX-Long: " + std::string(70'000, 't') + "\r\n\r\n"))},
        Fails(ChunkFramingTooLarge, "trailer too large"));
    add("unbalanced quote in a chunk extension",
        {Answer::Raw(ChunkedText("5;a=\"b\r\nhello\r\n0\r\n\r\n")).EndWith(Ending::Hold)},
        Fails(Framing, "bad chunk"));
    add("unbalanced quote in the last chunk's extension",
        {Answer::Raw(ChunkedText("5\r\nhello\r\n0;a=\"b\r\n\r\n")).EndWith(Ending::Hold)},
        Fails(Framing, "bad chunk"));
    add("quoted chunk extensions are legal",
        {Answer::Raw(ChunkedText("5;a=\"b;\\\"c\"\r\nhello\r\n0;d=\"\"\r\n\r\n")).EndWith(Ending::Hold)},
        Gives("hello"));
    // Line ends split between reads, quotes and trailers arriving in pieces.
    add("chunk lines and trailer a byte at a time",
        {Answer::Trickle(
            ChunkedText("5;a=\"x\\\"\"\r\nhello\r\n3;b\r\n!!!\r\n0;c=\"\"\r\nX-T: 1\r\nX-U: 2\r\n\r\n"),
            2ms)},
        Gives("hello!!!"));
    add("chunk extensions are legal", {Answer::Raw(ChunkedText("5;name=value;x\r\nhello\r\n0;end\r\n\r\n"))},
        Gives("hello"));
    add("trailers are legal",
        {Answer::Raw(ChunkedText("5\r\nhello\r\n0\r\nX-Checksum: 1\r\nX-Other: 2\r\n\r\n"))}, Gives("hello"));

    // Below the body's cap, announced but never sent: nothing is reserved for it.
    add("content length of 256 MB, then close",
        {Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 268435456\r\n\r\n0123456789")},
        Fails(Framing, "answer cut short"));
    add("content length above 64 bits",
        {Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nabc")},
        Fails(Framing, "bad Content-Length"));
    add("two content lengths that disagree",
        {Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc")},
        Fails(Framing, "bad Content-Length"));
    add("negative content length", {Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc")},
        Fails(Framing, "bad Content-Length"));

    add("redirect to ://",
        {Answer::Raw("HTTP/1.1 302 Found\r\nLocation: ://\r\n\r\n"), Answer::Raw(okAnswer)},
        Fails(RedirectLimit, "unusable redirect location"));
    add("redirect to an empty location",
        {Answer::Raw("HTTP/1.1 302 Found\r\nLocation:\r\n\r\n"), Answer::Raw(okAnswer)},
        Fails(RedirectLimit, "unusable redirect location"));
    add("redirect to a host that does not resolve",
        {Answer::Raw("HTTP/1.1 302 Found\r\nLocation: http://no-such-host.invalid/\r\n\r\n")},
        Fails(NameLookup, "host not found"));
    add("redirect with a line break smuggled in the location",
        {Answer::Raw("HTTP/1.1 302 Found\r\nLocation: /a\rX-Evil: 1\r\n\r\n"), Answer::Raw(okAnswer)},
        Fails(Framing, "malformed header line"));

    add("interim answer before the real one", {Answer::Raw("HTTP/1.1 100 Continue\r\n\r\n" + okAnswer)},
        Gives("ok"));
    {
        std::string many;
        for (int i = 0; i < 1000; ++i)
            many += "HTTP/1.1 102 Processing\r\n\r\n";
        add("a thousand interim answers", {Answer::Raw(many + okAnswer)}, Gives("ok"));
    }
    {
        Answer endless = Answer::Raw("HTTP/1.1 100 Continue\r\n\r\n");
        for (int i = 0; i < 200; ++i)
            endless.Then("HTTP/1.1 100 Continue\r\n\r\n", 20ms);
        add("interim answers without end", {endless.EndWith(Ending::Hold)},
            Fails(TimeLimit, "header time limit"));
    }
    {
        // More than the header time limit lets through: the limit ends it
        // however many answers each read brings.
        const auto burst = std::make_shared<const std::string>(InterimBurst(1 << 20));
        Answer answer = Answer::Raw(burst);
        for (int i = 0; i < 511; ++i)
            answer.Then(burst);
        add("512 MB of interim answers in a burst", {answer.EndWith(Ending::Hold)},
            Fails(TimeLimit, "header time limit"));
    }
    add("empty line before a status line", {Answer::Raw("\r\n" + okAnswer)}, Gives("ok"));
    add("empty line after an interim answer", {Answer::Raw("HTTP/1.1 100 Continue\r\n\r\n\r\n" + okAnswer)},
        Gives("ok"));
    add("two empty lines before a status line", {Answer::Raw("\r\n\r\n" + okAnswer)},
        Fails(Framing, "unreadable status line"));
    add("interim answer, then close", {Answer::Raw("HTTP/1.1 100 Continue\r\n\r\n")},
        Fails(Framing, "answer cut short"));

    add("close right after accept", {Answer::CloseAtOnce()}, Fails(Connect, nullptr));
    add("reset right after accept", {Answer::CloseAtOnce().EndWith(Ending::Reset)}, Fails(Connect, nullptr));
    add("status code out of range", {Answer::Raw("HTTP/1.1 999 What\r\nContent-Length: 2\r\n\r\nok")},
        Fails(Status, "HTTP status 999"));
    add("not HTTP at all", {Answer::Raw("SSH-2.0-OpenSSH_9.0\r\n")},
        Fails(Framing, "unreadable status line"));
    add("binary noise", {Answer::Raw(std::string("\0\x01\xff\r\n\r\n\x80", 8))},
        Fails(Framing, "unreadable status line"));
    return cases;
}

void PrintTo(const HostileCase& hostileCase, std::ostream* out)
{
    *out << hostileCase.name;
}

class HostileServerTest : public testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileServerTest, EndsWithinLimitsAndWithinMemory)
{
    LoopbackServer server;
    for (const Answer& answer : GetParam().answers)
        server.Enqueue(answer);
    CookieStore cookies;
    TMyHttp http(&cookies, kShortLimits);

    AllocationWatch::Reset();
    const auto started = std::chrono::steady_clock::now();
    const std::string page = http.GetPage(server.Url("/catalogue"));
    const auto took = std::chrono::steady_clock::now() - started;
    const std::size_t largest = AllocationWatch::Largest();
    const std::size_t peak = AllocationWatch::PeakAboveReset();

    const Outcome& outcome = GetParam().outcome;
    EXPECT_EQ(page, outcome.body);
    EXPECT_EQ(http.LastError().failure, outcome.failure) << http.LastError().text;
    if (outcome.text != nullptr) {
        EXPECT_EQ(http.LastError().text, outcome.text);
    }
    EXPECT_LT(took, 5s);
    EXPECT_LT(largest, kAllocationBound);
    EXPECT_LT(peak, kPeakBound);
    EXPECT_EQ(cookies.Size(), GetParam().cookies);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileServerTest, testing::ValuesIn(Cases()), CaseName<HostileCase>);

struct BodyCapCase
{
    std::string name;
    Answer answer;
    std::uint64_t cap;
    Outcome outcome;
};

void PrintTo(const BodyCapCase& bodyCapCase, std::ostream* out)
{
    *out << bodyCapCase.name;
}

class BodyCapTest : public testing::TestWithParam<BodyCapCase>
{
};

std::vector<BodyCapCase> BodyCapCases()
{
    using enum FetchFailure;
    constexpr std::uint64_t kSmallCap = 16u << 20;
    constexpr std::uint64_t kDefaultCap = HttpLimits{}.body;
    constexpr std::size_t kExact = 1u << 20;
    const std::string exact(kExact, 'b');
    std::string exactChunks;
    for (std::size_t sent = 0; sent < kExact; sent += 4096)
        exactChunks += "1000\r\n" + exact.substr(sent, 4096) + "\r\n";
    std::vector<BodyCapCase> cases;
    const auto add = [&](std::string name, Answer answer, std::uint64_t cap, Outcome outcome) {
        cases.push_back({std::move(name), std::move(answer), cap, std::move(outcome)});
    };
    add("endless chunked body", Endless(ChunkedText(""), "1000\r\n" + std::string(4096, 'c') + "\r\n", 64),
        kSmallCap, Fails(BodyTooLarge, "body too large"));
    add("endless body without a length", Endless("HTTP/1.1 200 OK\r\n\r\n", "x", 64), kSmallCap,
        Fails(BodyTooLarge, "body too large"));
    // Held open: only a refusal before the body ends it within the idle limit.
    add("content length of 1 TB",
        Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc").EndWith(Ending::Hold),
        kDefaultCap, Fails(BodyTooLarge, "body too large"));
    add("chunk size of 1 TB", Answer::Raw(ChunkedText("10000000000\r\nabc")).EndWith(Ending::Hold),
        kDefaultCap, Fails(BodyTooLarge, "body too large"));
    add("content length one beyond the cap", Answer::Raw(OkText(exact + "!")), kExact,
        Fails(BodyTooLarge, "body too large"));
    add("body without a length one beyond the cap", Answer::Raw("HTTP/1.1 200 OK\r\n\r\n" + exact + "!"),
        kExact, Fails(BodyTooLarge, "body too large"));
    add("chunks one beyond the cap", Answer::Raw(ChunkedText(exactChunks + "1\r\n!\r\n0\r\n\r\n")), kExact,
        Fails(BodyTooLarge, "body too large"));
    add("content length at the cap", Answer::Raw(OkText(exact)), kExact, Gives(exact));
    add("body without a length at the cap", Answer::Raw("HTTP/1.1 200 OK\r\n\r\n" + exact), kExact,
        Gives(exact));
    add("chunks at the cap", Answer::Raw(ChunkedText(exactChunks + "0\r\n\r\n")), kExact, Gives(exact));
    // The cap is the kept body's: a redirect's announced length is never read.
    add("redirect announcing 1 TB",
        Answer::Raw("HTTP/1.1 302 Found\r\nLocation: /next\r\nContent-Length: 1099511627776\r\n\r\n"),
        kSmallCap, Gives("ok"));
    return cases;
}

TEST_P(BodyCapTest, EndsAtTheCapAndHoldsNoMore)
{
    const BodyCapCase& c = GetParam();
    LoopbackServer server;
    server.Enqueue(c.answer);
    server.Enqueue(Answer::Raw(OkText("ok")));
    HttpLimits limits = kShortLimits;
    limits.body = c.cap;
    TMyHttp http(nullptr, limits);

    AllocationWatch::Reset();
    const std::string page = http.GetPage(server.Url("/catalogue"));
    const std::size_t peak = AllocationWatch::PeakAboveReset();

    EXPECT_EQ(page.size(), c.outcome.body.size());
    EXPECT_TRUE(page == c.outcome.body);
    EXPECT_EQ(http.LastError().failure, c.outcome.failure) << http.LastError().text;
    EXPECT_EQ(http.LastError().text, c.outcome.text);
    // What the cap lets in, the read buffer and the header; a body that is
    // taken is held twice for a moment, while it is joined into one text.
    const std::uint64_t held = std::min<std::uint64_t>(c.cap, 64u << 20) * (page.empty() ? 1 : 2);
    EXPECT_LT(peak, held + (1u << 20));
}

INSTANTIATE_TEST_SUITE_P(Hostile, BodyCapTest, testing::ValuesIn(BodyCapCases()), CaseName<BodyCapCase>);

TEST(HostileServer, RedirectLoopBetweenTwoAddressesEnds)
{
    LoopbackServer server;
    server.SetHandler([](std::size_t, std::string_view request) {
        const bool atA = request.starts_with("GET /a ");
        return Answer::Raw(std::string("HTTP/1.1 302 Found\r\nLocation: ") + (atA ? "/b" : "/a") +
                           "\r\nContent-Length: 0\r\n\r\n");
    });
    TMyHttp http(nullptr, kShortLimits);
    EXPECT_EQ(http.GetPage(server.Url("/a")), "");
    EXPECT_EQ(http.LastError().failure, FetchFailure::RedirectLimit);
    EXPECT_EQ(http.LastError().text, "too many redirects");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 15u);
    EXPECT_TRUE(requests[13].starts_with("GET /b "));
}

TEST(HostileServer, ACookieLineBeyondOneFieldCarriesTheNewestThatFit)
{
    LoopbackServer server;
    for (const Answer& answer : BigCookiesOverARedirect())
        server.Enqueue(answer);
    TMyHttp http(nullptr, kShortLimits);
    EXPECT_EQ(http.GetPage(server.Url("/first")), "ok");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto start = requests[1].find("\r\nCookie: ");
    ASSERT_NE(start, std::string::npos);
    const auto end = requests[1].find("\r\n", start + 2);
    const std::string line = requests[1].substr(start + 10, end - start - 10);
    EXPECT_LE(line.size(), CookieStore::kMaxHeaderBytes);
    // 16 of them fit; the four oldest stay behind, the rest go oldest first.
    EXPECT_TRUE(line.starts_with("c4=vvv")) << line.substr(0, 10);
    EXPECT_TRUE(line.find("; c19=vvv") != std::string::npos);
    EXPECT_EQ(line.find("c3="), std::string::npos);
}

TEST(HostileServer, QuotedSetCookie2AttributesAreUnquoted)
{
    LoopbackServer server;
    const std::string port = std::to_string(server.Port());
    server.Enqueue(Answer::Raw("HTTP/1.1 302 Found\r\nLocation: /data/next\r\nSet-Cookie2: "
                               "gone=1; Version=\"1\"; Path=\"/\", "
                               "gone=; Version=\"1\"; Path=\"/\"; Max-Age=\"0\", "
                               "elsewhere=2; Version=\"1\"; Path=\"/other\", "
                               "here=3; Version=\"1\"; Path=\"/data\"; Port=\"" +
                               port +
                               ",1\", "
                               "otherPort=4; Version=\"1\"; Port=\"1\"\r\nContent-Length: 0\r\n\r\n"));
    server.Enqueue(Answer::Raw(OkText("ok")));
    TMyHttp http(nullptr, kShortLimits);
    EXPECT_EQ(http.GetPage(server.Url("/first")), "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("\r\nCookie: here=3\r\n"), std::string::npos) << requests[1];
}

TEST(HostileServer, StatusLineTrickleEndsAtTheHeaderLimit)
{
    // Bytes 100 ms apart keep an idle limit of 500 ms alive; the whole answer
    // would take seconds, the header limit stops it at 1.5 s.
    LoopbackServer server;
    server.Enqueue(Answer::Trickle(OkText("ok") + std::string(30, ' '), 100ms));
    TMyHttp http(nullptr, kShortLimits);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(http.GetPage(server.Url()), "");
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(http.LastError().failure, FetchFailure::TimeLimit);
    EXPECT_EQ(http.LastError().text, "header time limit");
    EXPECT_GE(took, 1400ms);
    EXPECT_LT(took, 4s);
}

TEST(HostileServer, CancelEndsAFloodOfInterimAnswersAtOnce)
{
    // Interim answers of 30,000 new cookies each, without end: a cancel comes
    // through between two of them, whatever the buffer still holds.
    LoopbackServer server;
    const auto flood = std::make_shared<const std::string>(FloodedInterimAnswers(20, true));
    Answer endless = Answer::Raw(flood);
    for (int i = 0; i < 1000; ++i)
        endless.Then(flood);
    server.Enqueue(endless.EndWith(Ending::Hold));
    const auto cancel = std::make_shared<FetchCancel>();
    TMyHttp http(nullptr, HttpLimits{60s, 60s, 60s});
    http.SetCancel(cancel);

    auto page = std::async(std::launch::async, [&] { return http.GetPage(server.Url()); });
    ASSERT_TRUE(server.WaitForRequests(1, 5s));
    std::this_thread::sleep_for(300ms); // well into the flood
    const auto cancelled = std::chrono::steady_clock::now();
    cancel->Cancel();
    ASSERT_EQ(page.wait_for(5s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
    EXPECT_EQ(page.get(), "");
    EXPECT_EQ(http.LastError().failure, FetchFailure::Cancelled);
}

} // namespace
