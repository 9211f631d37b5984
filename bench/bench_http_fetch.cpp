// One 50 MB catalogue body from a loopback server, fetched by TMyHttp and by
// curl from the same server in the same run. The goal sets the fetcher's
// throughput against curl's (curl's figure includes starting the process,
// about a millisecond against tens for the transfer).

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "LoopbackServer.h"
#include "MyHttp.h"
#include "SpeedGoal.h"

namespace {

constexpr std::size_t kBodyBytes = 50u << 20;

LoopbackServer& Server()
{
    static LoopbackServer server;
    static const bool ready = [] {
        std::string body(kBodyBytes, '\0');
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + i % 26);
        auto answer = std::make_shared<const std::string>(
            "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body);
        server.SetHandler([answer](std::size_t, std::string_view) {
            LoopbackServer::Answer reply;
            reply.Then(answer);
            return reply;
        });
        return true;
    }();
    (void)ready;
    return server;
}

template <class Fetch> void Measure(benchmark::State& state, Fetch fetch)
{
    // The first transfer of a run pays for warming the server's pages and the
    // socket buffers; it is left out for both contenders.
    if (!fetch()) {
        state.SkipWithError("fetch failed");
        return;
    }
    for (auto _ : state) {
        if (!fetch()) {
            state.SkipWithError("fetch failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
}

void BM_GetPage50MB(benchmark::State& state)
{
    const std::string url = Server().Url("/data.xml");
    Measure(state, [&] {
        const std::string page = TMyHttp().GetPage(url);
        benchmark::DoNotOptimize(page.data());
        return page.size() == kBodyBytes;
    });
}
BENCHMARK(BM_GetPage50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Curl50MB(benchmark::State& state)
{
    const std::string command = "curl -s -f -o /dev/null " + Server().Url("/data.xml");
    Measure(state, [&] { return std::system(command.c_str()) == 0; });
}
BENCHMARK(BM_Curl50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return SpeedGoal::Run(argc, argv, [](const SpeedGoal::Figures& figures, SpeedGoal::Goals& goals) {
        const auto fetcher = figures.RealSeconds("BM_GetPage50MB");
        const auto curl = figures.RealSeconds("BM_Curl50MB");
        goals.Check("GetPage's throughput against curl's",
                    fetcher && curl && *fetcher > 0 ? std::optional(*curl / *fetcher) : std::nullopt,
                    SpeedGoal::Bound::AtLeast, 0.5, "x");
    });
}
