// The fetch engine below TMyHttp, for what GetPage relies on and cannot see
// from outside.

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "CookieStore.h"
#include "HttpAddress.h"
#include "LoopbackServer.h"
#include "PageFetch.h"

namespace {

using namespace std::chrono_literals;
using Answer = LoopbackServer::Answer;

// A fetch stopped from outside with a read still in flight: Run returns only
// once the read has come back, since the system may otherwise go on writing
// into the buffers of a fetch that is gone (Windows reads on its own). The
// context is then left without work of the fetch.
TEST(PageFetchTest, AStoppedFetchLeavesNoSocketOperationInFlight)
{
    const struct
    {
        const char* name;
        Answer answer;
    } cases[] = {
        {"awaiting the answer", Answer::Silent()},
        {"within the body", Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsome")
                                .EndWith(LoopbackServer::Ending::Hold)},
    };
    LoopbackServer server;
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        server.Enqueue(answer);
        const std::size_t requests = server.Requests().size() + 1;
        boost::asio::io_context io(1);
        CookieStore cookies;
        PageFetch fetch(io, cookies, HttpLimits{60s, 60s, 60s});
        const auto address = HttpAddress::Parse(server.Url());
        ASSERT_TRUE(address);
        auto result = std::async(std::launch::async, [&] { return fetch.Run(*address); });
        ASSERT_TRUE(server.WaitForRequests(requests, 5s));
        std::this_thread::sleep_for(100ms); // the answer's first bytes read

        io.stop();
        ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(result.get(), std::nullopt);
        EXPECT_FALSE(fetch.Resolving());
        // Out of work, the context stops of itself; an operation still in
        // flight would keep it running to the end of the time given.
        io.restart();
        io.run_for(2s);
        EXPECT_TRUE(io.stopped());
    }
}

// A connection made just as the connect time limit runs out is a connection:
// the fetch goes on and gives the body. The two completions are made to meet
// in one pass of the context by keeping its thread busy while both happen.
// How: a lookup of the test's own follows the fetch's on the context's one
// lookup thread, so its completion comes right behind the fetch's, before the
// context looks at its sockets and timers again; it then sleeps past the time
// limit, while the loopback connection completes. The next look finds the
// connection done and the timer expired, the connection first.
TEST(PageFetchTest, AConnectCompletingAsItsTimerFiresSucceeds)
{
    constexpr auto kConnectLimit = 1000ms;
    LoopbackServer server;
    server.Enqueue(Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    boost::asio::io_context io(1);
    CookieStore cookies;
    PageFetch fetch(io, cookies, HttpLimits{kConnectLimit, 60s, 60s});
    const auto address = HttpAddress::Parse(server.Url());
    ASSERT_TRUE(address);

    boost::asio::ip::tcp::resolver resolver(io);
    const auto started = std::chrono::steady_clock::now();
    bool slept = false;
    // Runs once Run has started the fetch's lookup.
    boost::asio::post(io, [&] {
        resolver.async_resolve("127.0.0.1", "80", boost::asio::ip::tcp::resolver::numeric_host,
                               [&](const boost::system::error_code&, const auto&) {
                                   // The fetch's lookup has completed, its connect is under way.
                                   slept = !fetch.Resolving();
                                   std::this_thread::sleep_until(started + kConnectLimit + 300ms);
                               });
    });
    // Holds the thread until both lookups are done, so that their completions
    // are queued together.
    boost::asio::post(io, [] { std::this_thread::sleep_for(200ms); });

    const auto body = fetch.Run(*address);
    EXPECT_TRUE(slept);
    ASSERT_TRUE(body) << fetch.Error().text;
    EXPECT_EQ(*body, "ok");
}

} // namespace
