// What one fetch costs against a hostile server: for each answer below, the
// fetch's CPU time (the fetching thread's, which runs the whole fetch) and the
// most memory it held at once beyond what was held when it began. Goal: every
// one under 1 s of CPU and 64 MB. Answers whose cost only follows the bytes
// sent (a large body, a burst of interim answers) are not among them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationWatch.h"
#include "CookieStore.h"
#include "HostileAnswers.h"
#include "LoopbackServer.h"
#include "MyHttp.h"

namespace {

using namespace std::chrono_literals;
using Answer = LoopbackServer::Answer;
using Ending = LoopbackServer::Ending;

constexpr double kCpuGoalSeconds = 1.0;
constexpr double kPeakGoalMB = 64.0;

struct Figure
{
    double cpuSeconds = 0; // per fetch, the benchmark's own CPU column
    double peakMB = 0;     // the most of all fetches
    std::string outcome;
};

std::map<std::string, Figure>& Figures()
{
    static std::map<std::string, Figure> figures;
    return figures;
}

LoopbackServer& Server()
{
    static LoopbackServer server;
    return server;
}

std::string Ok()
{
    return "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
}

// 14 relative redirects whose locations add `segment` bytes of folder to the
// path each, each answer setting 18,000 new cookies, then a 200.
std::vector<Answer> RedirectCookieFlood(std::size_t segment)
{
    std::vector<Answer> chain;
    for (int i = 0; i < 14; ++i)
        chain.push_back(Answer::Raw(
            "HTTP/1.1 302 Found\r\nLocation: " + std::string(segment, static_cast<char>('a' + i)) +
            "/next\r\n" + CookieLines(std::string(1, static_cast<char>('A' + i)), 3, 6000, true) +
            "Content-Length: 0\r\n\r\n"));
    chain.push_back(Answer::Raw(Ok()));
    return chain;
}

std::vector<Answer> InterimCookieFlood()
{
    std::string answers;
    for (int i = 0; i < 20; ++i)
        answers += "HTTP/1.1 100 Continue\r\n" +
                   CookieLines(std::string(1, static_cast<char>('a' + i)), 5, 6000, true) + "\r\n";
    return {Answer::Raw(answers + Ok())};
}

std::vector<Answer> BigCookiesOverARedirect()
{
    std::string cookies;
    for (int i = 0; i < 20; ++i)
        cookies += "Set-Cookie: c" + std::to_string(i) + "=" + std::string(4000, 'v') + "; Path=/\r\n";
    return {Answer::Raw("HTTP/1.1 302 Found\r\nLocation: /next\r\n" + cookies + "Content-Length: 0\r\n\r\n"),
            Answer::Raw(Ok())};
}

void Record(benchmark::State& state, const char* name, const std::string& outcome, double peakMB)
{
    Figure& figure = Figures()[name];
    figure.peakMB = std::max(figure.peakMB, peakMB);
    figure.outcome = outcome;
    state.counters["peak_MB"] = benchmark::Counter(figure.peakMB);
}

// One fetch an iteration, the answers queued before its timing starts.
void Fetch(benchmark::State& state, const char* name, const std::function<std::vector<Answer>()>& answers,
           HttpLimits limits)
{
    for (auto _ : state) {
        state.PauseTiming();
        Server().WaitUntilIdle(10s);
        for (Answer& answer : answers())
            Server().Enqueue(std::move(answer));
        TMyHttp http(nullptr, limits);
        AllocationWatch::Reset();
        state.ResumeTiming();

        const std::string page = http.GetPage(Server().Url("/catalogue"));

        state.PauseTiming();
        const double peakMB = static_cast<double>(AllocationWatch::PeakAboveReset()) / (1 << 20);
        Record(state, name, page.empty() ? http.LastError().text : "body \"" + page + "\"", peakMB);
        state.ResumeTiming();
    }
}

const HttpLimits kLimits{5s, 30s, 30s};
// The trickled header runs into its time limit; a short one keeps the run short.
const HttpLimits kTrickleLimits{5s, 30s, 2s};

void BM_LongRedirectPathCookieFlood(benchmark::State& state)
{
    Fetch(
        state, __func__, [] { return RedirectCookieFlood(60'000); }, kLimits);
}
void BM_ShortRedirectPathCookieFlood(benchmark::State& state)
{
    Fetch(
        state, __func__, [] { return RedirectCookieFlood(8); }, kLimits);
}
void BM_InterimAnswerCookieFlood(benchmark::State& state)
{
    Fetch(state, __func__, InterimCookieFlood, kLimits);
}
void BM_CookiesBeyondOneFieldOverARedirect(benchmark::State& state)
{
    Fetch(state, __func__, BigCookiesOverARedirect, kLimits);
}
void BM_EndlessChunkLine(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{Endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;", "x", 1024)};
        },
        kLimits);
}
void BM_EndlessTrailer(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{
                Endless("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n",
                        "X-Trailer: filler\r\n", 1024)};
        },
        kLimits);
}
void BM_UnbalancedChunkQuote(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{Answer::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "5;a=\"b\r\nhello\r\n0\r\n\r\n")
                                   .EndWith(Ending::Hold)};
        },
        kLimits);
}
void BM_TrickledHeaders(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            Answer answer = Answer::Raw("HTTP/1.1 200 OK\r\n");
            for (int i = 0; i < 1000; ++i)
                answer.Then("X-More: " + std::to_string(i) + "\r\n", 5ms);
            return std::vector{answer.EndWith(Ending::Hold)};
        },
        kTrickleLimits);
}

// The store itself, without a server: 60 parent domains of one host, each
// given 50 cookies by an answer to a 256 KB path, until the store is full.
void BM_ParentDomainCookiesFromALongPath(benchmark::State& state)
{
    std::string host = "www.example";
    for (int i = 0; i < 60; ++i)
        host = "d" + std::to_string(i) + "." + host;
    const std::string path = "/" + std::string(256 * 1024, 'p') + "/page";
    for (auto _ : state) {
        AllocationWatch::Reset();
        CookieStore store;
        const CookieStore::Origin origin(host, path);
        std::string_view domain = host;
        for (int parent = 0; parent < 60; ++parent) {
            for (int i = 0; i < 50; ++i) {
                store.Store("c" + std::to_string(i) + "=" + std::string(100, 'v') +
                                "; Domain=" + std::string(domain),
                            origin);
                store.Store("p" + std::to_string(i) + "=1; Path=/; Domain=" + std::string(domain), origin);
            }
            domain.remove_prefix(domain.find('.') + 1);
        }
        benchmark::DoNotOptimize(store.Size());
        state.PauseTiming();
        Record(state, __func__, std::to_string(store.Size()) + " cookies kept",
               static_cast<double>(AllocationWatch::PeakAboveReset()) / (1 << 20));
        state.ResumeTiming();
    }
}

BENCHMARK(BM_LongRedirectPathCookieFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShortRedirectPathCookieFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InterimAnswerCookieFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CookiesBeyondOneFieldOverARedirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndlessChunkLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndlessTrailer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnbalancedChunkQuote)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrickledHeaders)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ParentDomainCookiesFromALongPath)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each benchmark's CPU time per fetch for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.iterations > 0)
                Figures()[run.run_name.function_name].cpuSeconds =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool met = true;
    std::printf("\n%-42s %10s %10s  %s\n", "hostile answer", "CPU s", "peak MB", "outcome");
    for (const auto& [name, figure] : Figures()) {
        const bool within = figure.cpuSeconds < kCpuGoalSeconds && figure.peakMB < kPeakGoalMB;
        met = met && within;
        std::printf("%-42s %10.3f %10.1f  %s%s\n", name.c_str(), figure.cpuSeconds, figure.peakMB,
                    figure.outcome.c_str(), within ? "" : "  (goal MISSED)");
    }
    std::printf("goal: under %.0f s of CPU and %.0f MB above the start for each: %s\n", kCpuGoalSeconds,
                kPeakGoalMB, met ? "met" : "MISSED");
    return met ? 0 : 2;
}
