#include <chrono>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "AnswerTexts.h"
#include "CaseName.h"
#include "CookieStore.h"
#include "LoopbackServer.h"
#include "MyHttp.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Answer = LoopbackServer::Answer;

constexpr std::string_view kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.2; SV1; .NET CLR 2.0.50727; MAXTHON 2.0)";

// Generous enough for a sanitizer build; the cases that run a limit out set their own.
const HttpLimits kLimits{5s, 5s, 5s};

std::string ExpectedRequest(std::string_view target, std::string_view host, std::string_view cookie = {})
{
    std::string request = "GET " + std::string(target) + " HTTP/1.1\r\n";
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Host: " + std::string(host) + "\r\n";
    request += "Accept: text/html, */*\r\n";
    request += "Accept-Encoding: identity\r\n";
    request += "User-Agent: " + std::string(kUserAgent) + "\r\n";
    if (!cookie.empty())
        request += "Cookie: " + std::string(cookie) + "\r\n";
    return request + "\r\n";
}

std::string Redirect(int status, std::string_view location, std::string_view extra = {})
{
    return "HTTP/1.1 " + std::to_string(status) + " Moved\r\nLocation: " + std::string(location) + "\r\n" +
           std::string(extra) + "Content-Length: 9\r\n\r\nelsewhere";
}

// The request line of a recorded request head.
std::string FirstLine(const std::string& request)
{
    return request.substr(0, request.find("\r\n"));
}

class MyHttpTest : public testing::Test
{
protected:
    // Keeps the reason in lastError.
    std::string Fetch(const std::string& address)
    {
        TMyHttp http(nullptr, kLimits);
        std::string page = http.GetPage(address);
        lastError = http.LastError();
        return page;
    }

    std::string HostField() const { return "127.0.0.1:" + std::to_string(server.Port()); }

    LoopbackServer server;
    FetchError lastError;
};

// --- What goes over the wire ------------------------------------------------

struct RequestCase
{
    const char* name;
    std::string addressTail; // after "http://127.0.0.1:<port>"
    std::string target;      // expected on the request line
};

class RequestBytesTest : public MyHttpTest, public testing::WithParamInterface<RequestCase>
{
};

TEST_P(RequestBytesTest, HeadersInOrderAndNothingElse)
{
    const RequestCase& c = GetParam();
    server.Enqueue(Answer::Raw(OkText("x")));
    EXPECT_EQ(Fetch(server.Url(c.addressTail)), "x");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], ExpectedRequest(c.target, HostField()));
}

const RequestCase kRequestCases[] = {
    {"no path sends a slash", "", "/"},
    {"root", "/", "/"},
    {"catalogue path", "/happyfarm/data/data_zh_CN_v_252.xml", "/happyfarm/data/data_zh_CN_v_252.xml"},
    {"query kept", "/mcitem.txt?v=2&x=%41", "/mcitem.txt?v=2&x=%41"},
    {"query without path", "?v=2", "/?v=2"},
    {"fragment never sent", "/a.xml?v=1#top", "/a.xml?v=1"},
    {"fragment without path", "#top", "/"},
    {"space sent unchanged", "/my file.txt", "/my file.txt"},
    {"GBK bytes sent unchanged", "/\xD6\xD0\xCE\xC4.txt", "/\xD6\xD0\xCE\xC4.txt"},
};

INSTANTIATE_TEST_SUITE_P(Request, RequestBytesTest, testing::ValuesIn(kRequestCases), CaseName<RequestCase>);

TEST_F(MyHttpTest, HostByNameKeepsTheNameAndPort)
{
    server.Enqueue(Answer::Raw(OkText("x")));
    const std::string host = "localhost:" + std::to_string(server.Port());
    EXPECT_EQ(Fetch("http://" + host + "/p"), "x");
    EXPECT_EQ(server.Requests().at(0), ExpectedRequest("/p", host));
}

TEST_F(MyHttpTest, CredentialsInTheAddressAreNotSent)
{
    server.Enqueue(Answer::Raw(OkText("x")));
    EXPECT_EQ(Fetch("http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/p"), "x");
    EXPECT_EQ(server.Requests().at(0), ExpectedRequest("/p", HostField()));
}

// --- How the answer is taken -------------------------------------------------

struct AnswerCase
{
    const char* name;
    std::string answer;
    std::string body;
    FetchFailure failure = FetchFailure::None;
};

void PrintTo(const AnswerCase& answerCase, std::ostream* out)
{
    *out << answerCase.name;
}

class AnswerTest : public MyHttpTest, public testing::WithParamInterface<AnswerCase>
{
};

TEST_P(AnswerTest, BodyOrEmpty)
{
    server.Enqueue(Answer::Raw(GetParam().answer));
    const std::string page = Fetch(server.Url("/page"));
    EXPECT_EQ(page.size(), GetParam().body.size());
    EXPECT_EQ(page, GetParam().body);
    EXPECT_EQ(lastError.failure, GetParam().failure) << lastError.text;
}

// clang-format off
const AnswerCase kAnswerCases[] = {
    {"content length", OkText("<xml>data</xml>"), "<xml>data</xml>"},
    {"chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n",
     "hello, world"},
    {"close delimited", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", "until the end"},
    {"HTTP/1.0 close delimited", "HTTP/1.0 200 OK\r\n\r\nold server", "old server"},
    {"zero bytes kept", OkText("a\0b\0\0c"s), "a\0b\0\0c"s},
    {"zero bytes in a close delimited body", "HTTP/1.1 200 OK\r\n\r\n\0\0x\0"s, "\0\0x\0"s},
    {"no content decoding",
     "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8b\x08\x00"s,
     "\x1f\x8b\x08\x00"s},
    {"other 2xx", "HTTP/1.1 203 Non-Authoritative\r\nContent-Length: 2\r\n\r\nok", "ok"},
    {"204 gives nothing", "HTTP/1.1 204 No Content\r\n\r\n", ""},
    {"content length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ""},
    {"404 page not returned", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", "", FetchFailure::Status},
    {"500 page not returned", "HTTP/1.1 500 Oops\r\nContent-Length: 4\r\n\r\noops", "", FetchFailure::Status},
    {"401 fails", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno", "", FetchFailure::Status},
    {"304 without location fails", "HTTP/1.1 304 Not Modified\r\n\r\n", "", FetchFailure::Status},
    {"302 without location fails", "HTTP/1.1 302 Found\r\nContent-Length: 2\r\n\r\nno", "", FetchFailure::Status},
    {"interim answer skipped", "HTTP/1.1 100 Continue\r\n\r\n" + OkText("real"), "real"},
    {"protocol switch refused", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", "", FetchFailure::Status},
    // The code is the number after the first blank; the reason may be missing
    // altogether, blank included.
    {"no reason", "HTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", "ok"},
    {"no reason, no header lines", "HTTP/1.1 200\r\n\r\nclose delimited", "close delimited"},
    {"HTTP/1.0 without reason", "HTTP/1.0 200\r\n\r\nold server", "old server"},
    {"empty reason", "HTTP/1.1 200 \r\nContent-Length: 2\r\n\r\nok", "ok"},
    {"interim answer without reason", "HTTP/1.1 100\r\n\r\nHTTP/1.1 200\r\nContent-Length: 4\r\n\r\nreal", "real"},
    {"404 without reason fails", "HTTP/1.1 404\r\nContent-Length: 9\r\n\r\nnot found", "", FetchFailure::Status},
    {"malformed status line", "HTTP/1.1 2OO OK\r\nContent-Length: 2\r\n\r\nok", "", FetchFailure::Framing},
    {"two digit status", "HTTP/1.1 20\r\nContent-Length: 2\r\n\r\nok", "", FetchFailure::Framing},
    {"four digit status", "HTTP/1.1 2000\r\nContent-Length: 2\r\n\r\nok", "", FetchFailure::Framing},
    {"no blank before the status", "HTTP/1.1200\r\nContent-Length: 2\r\n\r\nok", "", FetchFailure::Framing},
    {"no status at all", "HTTP/1.1\r\nContent-Length: 2\r\n\r\nok", "", FetchFailure::Framing},
    {"status line cut after the code", "HTTP/1.1 200", "", FetchFailure::Framing},
    {"no status line at all", "<html>hello</html>", "", FetchFailure::Framing},
    {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", "", FetchFailure::Framing},
    {"chunked cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", "", FetchFailure::Framing},
    {"header cut short", "HTTP/1.1 200 OK\r\nContent-Len", "", FetchFailure::Framing},
    {"nothing at all", "", "", FetchFailure::Connect},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Answer, AnswerTest, testing::ValuesIn(kAnswerCases), CaseName<AnswerCase>);

TEST_F(MyHttpTest, ResetMidBodyGivesNothing)
{
    server.Enqueue(Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'x'))
                       .EndWith(LoopbackServer::Ending::Reset));
    EXPECT_EQ(Fetch(server.Url()), "");
}

TEST_F(MyHttpTest, StatusLineWithoutReasonArrivingByteByByte)
{
    server.Enqueue(Answer::Trickle("HTTP/1.1 100\r\n\r\nHTTP/1.1 200\r\nContent-Length: 2\r\n\r\nok", 1ms));
    EXPECT_EQ(Fetch(server.Url()), "ok");
}

TEST_F(MyHttpTest, LastErrorIsClearedBySuccess)
{
    server.Enqueue(Answer::Raw("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    server.Enqueue(Answer::Raw(OkText("found")));
    TMyHttp http(nullptr, kLimits);
    EXPECT_EQ(http.LastError().failure, FetchFailure::None);
    EXPECT_EQ(http.GetPage(server.Url()), "");
    EXPECT_EQ(http.LastError().failure, FetchFailure::Status);
    EXPECT_EQ(http.LastError().text, "HTTP status 404");
    EXPECT_EQ(http.GetPage(server.Url()), "found");
    EXPECT_EQ(http.LastError().failure, FetchFailure::None);
    EXPECT_EQ(http.LastError().text, "");
}

TEST_F(MyHttpTest, BodyInManyPiecesArrivesWhole)
{
    std::string body;
    for (int i = 0; i < 2000; ++i)
        body += std::to_string(i) + ",";
    auto answer =
        Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    for (std::size_t at = 0; at < body.size(); at += 1500)
        answer.Then(body.substr(at, 1500), 1ms);
    server.Enqueue(std::move(answer));
    EXPECT_EQ(Fetch(server.Url()), body);
}

// --- Redirects -----------------------------------------------------------------

// "/hop/<n>" redirects to "/hop/<n+1>" until `hops` redirects have been sent.
void ServeChain(LoopbackServer& server, int hops, int status = 302)
{
    server.SetHandler([hops, status](std::size_t index, std::string_view) {
        if (static_cast<int>(index) < hops)
            return Answer::Raw(Redirect(status, "/hop/" + std::to_string(index + 1)));
        return Answer::Raw(OkText("arrived"));
    });
}

TEST_F(MyHttpTest, FourteenRedirectsAreFollowed)
{
    ServeChain(server, 14);
    EXPECT_EQ(Fetch(server.Url("/hop/0")), "arrived");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 15u);
    EXPECT_EQ(FirstLine(requests[14]), "GET /hop/14 HTTP/1.1");
}

TEST_F(MyHttpTest, FifteenthRedirectEndsTheFetch)
{
    ServeChain(server, 15);
    EXPECT_EQ(Fetch(server.Url("/hop/0")), "");
    EXPECT_EQ(server.Connections(), 15u);
    EXPECT_EQ(lastError.failure, FetchFailure::RedirectLimit);
    EXPECT_EQ(lastError.text, "too many redirects");
}

TEST_F(MyHttpTest, EveryRedirectStatusButNotModifiedIsFollowed)
{
    for (int status : {300, 301, 302, 303, 305, 307, 308, 399}) {
        LoopbackServer chain;
        ServeChain(chain, 1, status);
        EXPECT_EQ(Fetch(chain.Url("/hop/0")), "arrived") << status;
    }
}

TEST_F(MyHttpTest, RedirectWithoutReasonIsFollowed)
{
    server.Enqueue(Answer::Raw("HTTP/1.0 302\r\nLocation: /real\r\n\r\n"));
    server.Enqueue(Answer::Raw(OkText("real page")));
    EXPECT_EQ(Fetch(server.Url("/first")), "real page");
    EXPECT_EQ(FirstLine(server.Requests().at(1)), "GET /real HTTP/1.1");
}

TEST_F(MyHttpTest, OkWithLocationIsFollowed)
{
    server.Enqueue(Answer::Raw("HTTP/1.1 200 OK\r\nLocation: /real\r\nContent-Length: 8\r\n\r\nnot this"));
    server.Enqueue(Answer::Raw(OkText("real page")));
    EXPECT_EQ(Fetch(server.Url("/first")), "real page");
    EXPECT_EQ(FirstLine(server.Requests().at(1)), "GET /real HTTP/1.1");
}

TEST_F(MyHttpTest, NotModifiedWithLocationIsFollowed)
{
    server.Enqueue(Answer::Raw("HTTP/1.1 304 Not Modified\r\nLocation: /real\r\n\r\n"));
    server.Enqueue(Answer::Raw(OkText("real page")));
    EXPECT_EQ(Fetch(server.Url("/first")), "real page");
}

struct LocationCase
{
    const char* name;
    std::string location; // "{port}" stands for the server's port
    std::string target;   // of the request that follows, from "/dir/page.xml?x=1"
};

class LocationTest : public MyHttpTest, public testing::WithParamInterface<LocationCase>
{
};

TEST_P(LocationTest, NextRequestGoesThere)
{
    std::string location = GetParam().location;
    if (const auto at = location.find("{port}"); at != std::string::npos)
        location.replace(at, 6, std::to_string(server.Port()));
    server.Enqueue(Answer::Raw(Redirect(302, location)));
    server.Enqueue(Answer::Raw(OkText("there")));
    EXPECT_EQ(Fetch(server.Url("/dir/page.xml?x=1")), "there");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], ExpectedRequest(GetParam().target, HostField()));
}

const LocationCase kLocationCases[] = {
    {"absolute path", "/other/file.txt", "/other/file.txt"},
    {"relative document", "next.xml", "/dir/next.xml"},
    {"relative with dot segments", "../up.xml", "/dir/../up.xml"},
    {"query only", "?x=2", "/dir/page.xml?x=2"},
    {"fragment dropped", "/other#part", "/other"},
    {"absolute address", "http://127.0.0.1:{port}/abs?q", "/abs?q"},
    {"upper case scheme", "HTTP://127.0.0.1:{port}/abs", "/abs"},
    {"scheme relative", "//127.0.0.1:{port}/net", "/net"},
    {"address inside the query is relative", "/go?to=http://elsewhere/", "/go?to=http://elsewhere/"},
};

INSTANTIATE_TEST_SUITE_P(Location, LocationTest, testing::ValuesIn(kLocationCases), CaseName<LocationCase>);

TEST_F(MyHttpTest, RedirectToAnotherServerSendsItsHost)
{
    LoopbackServer other;
    server.Enqueue(Answer::Raw(Redirect(301, other.Url("/moved"))));
    other.Enqueue(Answer::Raw(OkText("moved here")));
    EXPECT_EQ(Fetch(server.Url("/")), "moved here");
    EXPECT_EQ(other.Requests().at(0), ExpectedRequest("/moved", "127.0.0.1:" + std::to_string(other.Port())));
}

TEST_F(MyHttpTest, RedirectToHttpsFails)
{
    server.Enqueue(Answer::Raw(Redirect(302, "https://127.0.0.1:" + std::to_string(server.Port()) + "/")));
    server.Enqueue(Answer::Raw(OkText("must not be fetched")));
    EXPECT_EQ(Fetch(server.Url()), "");
    EXPECT_EQ(server.Connections(), 1u);
    EXPECT_EQ(lastError.failure, FetchFailure::RedirectLimit);
    EXPECT_EQ(lastError.text, "redirect to an address that is not http");
}

// --- Cookies ----------------------------------------------------------------------

TEST_F(MyHttpTest, CookieFromRedirectGoesWithTheNextRequestOnly)
{
    server.Enqueue(
        Answer::Raw(Redirect(302, "/next", "Set-Cookie: sid=abc; Path=/\r\nSet-cookie2: v=2\r\n")));
    server.Enqueue(Answer::Raw(OkText("with cookie")));
    EXPECT_EQ(Fetch(server.Url("/start")), "with cookie");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], ExpectedRequest("/start", HostField()));
    EXPECT_EQ(requests[1], ExpectedRequest("/next", HostField(), "sid=abc; v=2"));

    // A second fetcher starts with an empty store.
    server.Enqueue(Answer::Raw(OkText("again")));
    EXPECT_EQ(Fetch(server.Url("/next")), "again");
    EXPECT_EQ(server.Requests().at(2), ExpectedRequest("/next", HostField()));
}

TEST_F(MyHttpTest, CookieForAnotherPathIsNotSent)
{
    server.Enqueue(Answer::Raw(Redirect(302, "/next", "Set-Cookie: a=1; Path=/admin\r\n")));
    server.Enqueue(Answer::Raw(OkText("x")));
    EXPECT_EQ(Fetch(server.Url("/start")), "x");
    EXPECT_EQ(server.Requests().at(1), ExpectedRequest("/next", HostField()));
}

TEST_F(MyHttpTest, HandedInStoreOutlivesTheFetcher)
{
    CookieStore store;
    server.Enqueue(Answer::Raw("HTTP/1.1 200 OK\r\nSet-Cookie: kept=yes\r\nContent-Length: 1\r\n\r\n1"));
    server.Enqueue(Answer::Raw(OkText("2")));
    EXPECT_EQ(TMyHttp(&store, kLimits).GetPage(server.Url("/one")), "1");
    EXPECT_EQ(TMyHttp(&store, kLimits).GetPage(server.Url("/two")), "2");
    EXPECT_EQ(server.Requests().at(1), ExpectedRequest("/two", HostField(), "kept=yes"));
}

// --- Failures before and around the connection ------------------------------------

TEST_F(MyHttpTest, UnfetchableAddressesSendNothing)
{
    const std::string port = std::to_string(server.Port());
    const std::vector<std::pair<std::string, const char*>> addresses = {
        {"", "bad address"},
        {"127.0.0.1:" + port + "/", "bad address"},
        {"https://127.0.0.1:" + port + "/", "not an http address"},
        {"ftp://127.0.0.1:" + port + "/", "not an http address"},
        {"http://", "bad address"},
        {"http:///path", "bad address"},
        {"http://127.0.0.1:99999/", "bad address"},
        {"http://127.0.0.1:" + port + "/a\r\nX-Evil: 1", "bad address"},
        {"://127.0.0.1:" + port + "/", "bad address"}};
    for (const auto& [address, text] : addresses) {
        EXPECT_EQ(Fetch(address), "") << address;
        EXPECT_EQ(lastError.failure, FetchFailure::BadAddress) << address;
        EXPECT_EQ(lastError.text, text) << address;
    }
    EXPECT_EQ(server.Connections(), 0u);
}

TEST_F(MyHttpTest, RefusedPortFails)
{
    std::string address;
    {
        LoopbackServer gone;
        address = gone.Url("/");
    }
    EXPECT_EQ(Fetch(address), "");
    EXPECT_EQ(lastError.failure, FetchFailure::Connect);
    EXPECT_EQ(lastError.text, "connection refused");
}

TEST_F(MyHttpTest, HostThatDoesNotResolveFails)
{
    EXPECT_EQ(Fetch("http://no-such-host.invalid/"), "");
    EXPECT_EQ(lastError.failure, FetchFailure::NameLookup);
    EXPECT_EQ(lastError.text, "host not found");
}

TEST_F(MyHttpTest, SilentServerRunsOutTheIdleLimit)
{
    server.Enqueue(Answer::Silent());
    TMyHttp http(nullptr, HttpLimits{5s, 300ms, 5s});
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(http.GetPage(server.Url()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(http.LastError().failure, FetchFailure::TimeLimit);
    EXPECT_EQ(http.LastError().text, "idle time limit");
}

TEST_F(MyHttpTest, ConnectLimitCanRunOutDuringNameResolution)
{
    // With no time at all, the limit runs out while the system's lookup may still
    // be running: the fetch ends anyway, and so do the ones after it. A fetch
    // may also end with its connection half made; the server takes no answer
    // for a connection that closes without a request.
    for (int i = 0; i < 5; ++i) {
        TMyHttp http(nullptr, HttpLimits{0ms, 5s, 5s});
        EXPECT_EQ(http.GetPage("http://localhost:" + std::to_string(server.Port())), "");
        const FetchError& error = http.LastError();
        EXPECT_TRUE((error.failure == FetchFailure::NameLookup && error.text == "name lookup time limit") ||
                    (error.failure == FetchFailure::Connect && error.text == "connect time limit"))
            << error.text;
    }
    server.Enqueue(Answer::Raw(OkText("still works")));
    EXPECT_EQ(Fetch(server.Url()), "still works");
}

TEST_F(MyHttpTest, DefaultLimitsReachNewFetchers)
{
    const HttpLimits saved = TMyHttp::DefaultLimits();
    TMyHttp::SetDefaultLimits(HttpLimits{5s, 300ms, 5s});
    server.Enqueue(Answer::Silent());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(TMyHttp().GetPage(server.Url()), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    TMyHttp::SetDefaultLimits(saved);
    EXPECT_EQ(TMyHttp::DefaultLimits().idle, saved.idle);
}

// --- Quitting -------------------------------------------------------------------------

TEST_F(MyHttpTest, CancelEndsTheFetchesOfItsTokenOnly)
{
    server.Enqueue(Answer::Silent());
    server.Enqueue(Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome")
                       .EndWith(LoopbackServer::Ending::Hold));
    server.Enqueue(Answer::Raw(OkText("other token")).After(1500ms));
    const HttpLimits patient{60s, 60s, 60s};
    const auto cancel = std::make_shared<FetchCancel>();
    const auto fetch = [&](std::shared_ptr<FetchCancel> token) {
        TMyHttp http(nullptr, patient);
        http.SetCancel(std::move(token));
        std::string page = http.GetPage(server.Url());
        return std::make_pair(std::move(page), http.LastError());
    };
    auto first = std::async(std::launch::async, fetch, cancel);
    auto second = std::async(std::launch::async, fetch, cancel);
    ASSERT_TRUE(server.WaitForRequests(2, 5s));
    auto other = std::async(std::launch::async, fetch, std::make_shared<FetchCancel>());
    ASSERT_TRUE(server.WaitForRequests(3, 5s));

    const auto cancelled = std::chrono::steady_clock::now();
    cancel->Cancel();
    ASSERT_EQ(first.wait_for(2s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(2s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 1s);
    for (auto* ended : {&first, &second}) {
        const auto [page, error] = ended->get();
        EXPECT_EQ(page, "");
        EXPECT_EQ(error.failure, FetchFailure::Cancelled);
        EXPECT_EQ(error.text, "cancelled");
    }
    // Another token's fetch runs on to its answer.
    EXPECT_EQ(other.get().first, "other token");

    // A cancelled token stays so: a fetch that begins afterwards ends at once,
    // without a connection.
    const std::size_t connections = server.Connections();
    EXPECT_EQ(fetch(cancel).second.failure, FetchFailure::Cancelled);
    EXPECT_EQ(server.Connections(), connections);
    server.Enqueue(Answer::Raw(OkText("after")));
    EXPECT_EQ(Fetch(server.Url()), "after");
}

} // namespace
