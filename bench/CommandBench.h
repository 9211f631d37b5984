#pragma once

// What the benchmarks that run velkor-catalogue as a process of its own share:
// the folder of the generated catalogues, the command line's quoting and the
// timed loop, which counts the child processes' CPU time as well as the clock.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "ScratchFolder.h"
#include "ShellQuote.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#ifdef _WIN32
inline constexpr const char* kNullDevice = "NUL";
#else
inline constexpr const char* kNullDevice = "/dev/null";
#endif

// The generated inputs of a benchmark run: a scratch folder, and the size of
// the input a run reads (0 until the inputs are written, so a failed
// generation shows).
class GeneratedFolder : public ScratchFolder
{
public:
    explicit GeneratedFolder(const std::string& prefix) : ScratchFolder(prefix) {}

    std::size_t Bytes() const { return bytes_; }

protected:
    void SetBytes(std::size_t bytes) { bytes_ = bytes; }

private:
    std::size_t bytes_ = 0;
};

// The built velkor-catalogue, ready to start a command line.
inline std::string Program()
{
    return Quoted(VELKOR_CATALOGUE_PROGRAM);
}

// The CPU time of all finished child processes so far; 0 on Windows, where
// only the clock is measured.
inline double ChildCpuSeconds()
{
#ifdef _WIN32
    return 0;
#else
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

struct Figure
{
    int runs = 0;
    double seconds = 0;    // wall clock
    double cpuSeconds = 0; // the child processes', user and system
    double PerRun() const { return runs > 0 ? seconds / runs : 0; }
    double CpuPerRun() const { return runs > 0 ? cpuSeconds / runs : 0; }
};

// A benchmark of `run`, a command line or a few run as processes: one untimed
// run first, which warms the page cache for the inputs, then one an
// iteration, each timed into `figure`, `bytes` read by each. The first run
// that fails (`run` returning false) ends the benchmark with `failure`.
template <typename Run>
void MeasureRuns(benchmark::State& state, Figure& figure, std::size_t bytes, const std::string& failure,
                 Run&& run)
{
    if (!run()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    for (auto _ : state) {
        const double cpuBefore = ChildCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        const bool ran = run();
        figure.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        figure.cpuSeconds += ChildCpuSeconds() - cpuBefore;
        ++figure.runs;
        if (!ran) {
            state.SkipWithError(failure.c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["cpu_s_per_run"] = figure.CpuPerRun();
}
