// One 50 MB catalogue body from a loopback server, fetched by TMyHttp and by
// curl from the same server in the same run. The fetcher is expected to reach
// at least half of curl's throughput (curl's figure includes starting the
// process, about a millisecond against tens for the transfer).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "LoopbackServer.h"
#include "MyHttp.h"

namespace {

constexpr std::size_t kBodyBytes = 50u << 20;

struct Throughput
{
    double bytes = 0;
    double seconds = 0;
    double PerSecond() const { return seconds > 0 ? bytes / seconds : 0; }
};

Throughput fetcherFigure;
Throughput curlFigure;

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

template <class Fetch> void Measure(benchmark::State& state, Throughput& figure, Fetch fetch)
{
    // The first transfer of a run pays for warming the server's pages and the
    // socket buffers; it is left out for both contenders.
    if (!fetch()) {
        state.SkipWithError("fetch failed");
        return;
    }
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (!fetch()) {
            state.SkipWithError("fetch failed");
            return;
        }
        figure.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        figure.bytes += static_cast<double>(kBodyBytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodyBytes));
}

void BM_GetPage50MB(benchmark::State& state)
{
    const std::string url = Server().Url("/data.xml");
    Measure(state, fetcherFigure, [&] {
        const std::string page = TMyHttp().GetPage(url);
        benchmark::DoNotOptimize(page.data());
        return page.size() == kBodyBytes;
    });
}
BENCHMARK(BM_GetPage50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Curl50MB(benchmark::State& state)
{
    const std::string command = "curl -s -f -o /dev/null " + Server().Url("/data.xml");
    Measure(state, curlFigure, [&] { return std::system(command.c_str()) == 0; });
}
BENCHMARK(BM_Curl50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (fetcherFigure.seconds > 0 && curlFigure.seconds > 0) {
        const double ratio = fetcherFigure.PerSecond() / curlFigure.PerSecond();
        std::printf(
            "GetPage %.0f MB/s, curl %.0f MB/s: %.2f of curl's throughput (target at least 0.50) %s\n",
            fetcherFigure.PerSecond() / 1e6, curlFigure.PerSecond() / 1e6, ratio,
            ratio >= 0.5 ? "met" : "MISSED");
        return ratio >= 0.5 ? 0 : 2;
    }
    return 0;
}
