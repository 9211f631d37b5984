// What one fetch costs against a hostile server: for each answer below, the
// fetch's CPU time (the fetching thread's, which runs the whole fetch) and the
// most memory it held at once beyond what was held when it began, each with a
// goal. Answers whose cost only follows the bytes sent (a large body within
// the cap, a burst of interim answers) are not among them; bodies beyond the
// cap are, with a cap of their own that stands for the default one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "AllocationWatch.h"
#include "CookieStore.h"
#include "HostileAnswers.h"
#include "LoopbackServer.h"
#include "MyHttp.h"
#include "SpeedGoal.h"

namespace {

using namespace std::chrono_literals;
using Answer = LoopbackServer::Answer;
using Ending = LoopbackServer::Ending;

// What each fetch ended with, for the table after the run.
std::map<std::string, std::string>& Outcomes()
{
    static std::map<std::string, std::string> outcomes;
    return outcomes;
}

LoopbackServer& Server()
{
    static LoopbackServer server;
    return server;
}

// One fetch an iteration, the answers queued before its timing starts.
void Fetch(benchmark::State& state, const char* name, const std::function<std::vector<Answer>()>& answers,
           HttpLimits limits)
{
    double peakMB = 0;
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
        peakMB = std::max(peakMB, static_cast<double>(AllocationWatch::PeakAboveReset()) / (1 << 20));
        Outcomes()[name] = page.empty() ? http.LastError().text : "body \"" + page.substr(0, 20) + "\"";
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMB;
}

const HttpLimits kLimits{5s, 30s, 30s};
// The trickled header runs into its time limit; a short one keeps the run short.
const HttpLimits kTrickleLimits{5s, 30s, 2s};
// Bodies beyond the cap: a smaller one than the default ends them sooner, and
// the cost up to the cap only follows the bytes sent.
const HttpLimits kBodyCapLimits{5s, 30s, 30s, 32u << 20};

void BM_LongRedirectPathCookieFlood(benchmark::State& state)
{
    Fetch(
        state, __func__, [] { return LongPathCookieChain(60'000, 3, OkText("ok")); }, kLimits);
}
void BM_ShortRedirectPathCookieFlood(benchmark::State& state)
{
    Fetch(
        state, __func__, [] { return LongPathCookieChain(8, 3, OkText("ok")); }, kLimits);
}
void BM_InterimAnswerCookieFlood(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] { return std::vector{Answer::Raw(FloodedInterimAnswers(20, true) + OkText("ok"))}; }, kLimits);
}
void BM_CookiesBeyondOneFieldOverARedirect(benchmark::State& state)
{
    Fetch(state, __func__, BigCookiesOverARedirect, kLimits);
}
void BM_EndlessChunkLine(benchmark::State& state)
{
    Fetch(
        state, __func__, [] { return std::vector{Endless(ChunkedText("5;"), "x", 1024)}; }, kLimits);
}
void BM_EndlessTrailer(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{Endless(ChunkedText("5\r\nhello\r\n0\r\n"), "X-Trailer: filler\r\n", 1024)};
        },
        kLimits);
}
void BM_UnbalancedChunkQuote(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{
                Answer::Raw(ChunkedText("5;a=\"b\r\nhello\r\n0\r\n\r\n")).EndWith(Ending::Hold)};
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

void BM_EndlessChunkedBody(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{Endless(ChunkedText(""), "1000\r\n" + std::string(4096, 'c') + "\r\n", 1024)};
        },
        kBodyCapLimits);
}
void BM_EndlessBodyWithoutLength(benchmark::State& state)
{
    Fetch(
        state, __func__, [] { return std::vector{Endless("HTTP/1.1 200 OK\r\n\r\n", "x", 1024)}; },
        kBodyCapLimits);
}
void BM_ContentLengthOf1TB(benchmark::State& state)
{
    Fetch(
        state, __func__,
        [] {
            return std::vector{Answer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc")
                                   .EndWith(Ending::Hold)};
        },
        kLimits);
}

// The store itself, without a server: 60 parent domains of one host, each
// given 50 cookies by an answer to a 256 KB path, until the store is full.
void BM_ParentDomainCookiesFromALongPath(benchmark::State& state)
{
    // The texts are built by appending: GCC 12 takes a literal + a temporary
    // string for an overlapping copy and warns (-Wrestrict).
    std::string host = "www.example";
    for (int i = 0; i < 60; ++i) {
        std::string parent = "d";
        parent += std::to_string(i);
        parent += '.';
        parent += host;
        host = std::move(parent);
    }
    const std::string path = "/" + std::string(256 * 1024, 'p') + "/page";
    double peakMB = 0;
    for (auto _ : state) {
        AllocationWatch::Reset();
        CookieStore store;
        const CookieStore::Origin origin(host, path);
        std::string_view domain = host;
        const auto cookie = [&domain](char name, int i, std::string_view rest) {
            std::string text(1, name);
            text += std::to_string(i);
            text += '=';
            text += rest;
            text += "; Domain=";
            text += domain;
            return text;
        };
        for (int parent = 0; parent < 60; ++parent) {
            for (int i = 0; i < 50; ++i) {
                store.Store(cookie('c', i, std::string(100, 'v')), origin);
                store.Store(cookie('p', i, "1; Path=/"), origin);
            }
            domain.remove_prefix(domain.find('.') + 1);
        }
        benchmark::DoNotOptimize(store.Size());
        state.PauseTiming();
        peakMB = std::max(peakMB, static_cast<double>(AllocationWatch::PeakAboveReset()) / (1 << 20));
        Outcomes()[__func__] = std::to_string(store.Size()) + " cookies kept";
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMB;
}

BENCHMARK(BM_LongRedirectPathCookieFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShortRedirectPathCookieFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InterimAnswerCookieFlood)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CookiesBeyondOneFieldOverARedirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndlessChunkLine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndlessTrailer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UnbalancedChunkQuote)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TrickledHeaders)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_EndlessChunkedBody)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EndlessBodyWithoutLength)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContentLengthOf1TB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParentDomainCookiesFromALongPath)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return SpeedGoal::Run(argc, argv, [](const SpeedGoal::Figures& figures, SpeedGoal::Goals& goals) {
        std::printf("%-42s  %s\n", "hostile answer", "outcome");
        for (const auto& [name, outcome] : Outcomes())
            std::printf("%-42s  %s\n", name.c_str(), outcome.c_str());
        std::printf("\n");
        // CPU time per fetch, the fetching thread's; memory held at once.
        for (const auto& [name, outcome] : Outcomes()) {
            goals.Check(name + ", CPU per fetch", figures.CpuSeconds(name), SpeedGoal::Bound::AtMost, 1.0,
                        " s");
            goals.Check(name + ", peak memory", figures.Counter(name, "peak_MB"), SpeedGoal::Bound::AtMost,
                        64.0, " MB");
        }
    });
}
