#pragma once

// How every benchmark program states its speed goals, and the one place that
// words them. After the benchmarks' own table comes one line a goal:
//
//   goal met: <what> <figure> (at least|at most <goal>)
//   goal MISSED: <what> <figure> (at least|at most <goal>)
//   goal not measured: <what> (at least|at most <goal>)
//
// "not measured" when the benchmarks it is measured from were filtered out or
// failed. The program exits with 2 when any goal was missed, 1 when its
// arguments were not understood, 0 otherwise. A figure is the single run's,
// or the median run's when runs are repeated (--benchmark_repetitions), so
// that one repetition caught by a busy machine does not decide.

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

namespace SpeedGoal {

enum class Bound
{
    AtLeast,
    AtMost,
};

// What the goals are measured from: each benchmark's time per iteration and
// its counters, by the name its table row starts with ("BM_Read" or
// "BM_Read/5"), kept while the console prints the table.
class Figures : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The repetitions come first, their median after them.
            const bool single = run.run_type == Run::RT_Iteration;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!(single || median) || run.error_occurred)
                continue;
            Measured& measured = measured_[Name(run)];
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            measured.cpuSeconds = run.GetAdjustedCPUTime() / unit;
            measured.realSeconds = run.GetAdjustedRealTime() / unit;
            for (const auto& [name, counter] : run.counters)
                measured.counters[name] = counter.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::optional<double> CpuSeconds(const std::string& benchmark) const
    {
        const auto found = measured_.find(benchmark);
        return found == measured_.end() ? std::nullopt : std::optional(found->second.cpuSeconds);
    }

    std::optional<double> RealSeconds(const std::string& benchmark) const
    {
        const auto found = measured_.find(benchmark);
        return found == measured_.end() ? std::nullopt : std::optional(found->second.realSeconds);
    }

    std::optional<double> Counter(const std::string& benchmark, const std::string& counter) const
    {
        const auto found = measured_.find(benchmark);
        if (found == measured_.end())
            return std::nullopt;
        const auto value = found->second.counters.find(counter);
        return value == found->second.counters.end() ? std::nullopt : std::optional(value->second);
    }

private:
    struct Measured
    {
        double cpuSeconds = 0;
        double realSeconds = 0;
        std::map<std::string, double> counters;
    };

    static std::string Name(const Run& run)
    {
        return run.run_name.args.empty() ? run.run_name.function_name
                                         : run.run_name.function_name + "/" + run.run_name.args;
    }

    std::map<std::string, Measured> measured_;
};

// The goal lines of one program, and whether any was missed.
class Goals
{
public:
    // `what` measured `figure` (printed with `unit` behind it) against `goal`.
    void Check(std::string_view what, std::optional<double> figure, Bound bound, double goal,
               std::string_view unit = "")
    {
        const std::string against = std::string(bound == Bound::AtLeast ? "at least " : "at most ") +
                                    Number(goal) + std::string(unit);
        const int whatSize = static_cast<int>(what.size());
        if (!figure) {
            std::printf("goal not measured: %.*s (%s)\n", whatSize, what.data(), against.c_str());
            return;
        }
        const bool met = bound == Bound::AtLeast ? *figure >= goal : *figure <= goal;
        missed_ = missed_ || !met;
        std::printf("goal %s: %.*s %s%.*s (%s)\n", met ? "met" : "MISSED", whatSize, what.data(),
                    Number(*figure).c_str(), static_cast<int>(unit.size()), unit.data(), against.c_str());
    }

    int ExitCode() const { return missed_ ? 2 : 0; }

private:
    // Three significant digits or so, without an exponent for the figures
    // benchmarks meet.
    static std::string Number(double value)
    {
        char text[32];
        const double size = value < 0 ? -value : value;
        std::snprintf(text, sizeof text,
                      size >= 100  ? "%.0f"
                      : size >= 10 ? "%.1f"
                      : size >= 1  ? "%.2f"
                                   : "%.2g",
                      value);
        return text;
    }

    bool missed_ = false;
};

// The whole main of a benchmark program: the benchmarks, printed through
// `figures` (a Figures, or a reporter made from one), then `goals` states the
// program's goals. Returns the program's exit code.
inline int Run(int argc, char** argv, Figures& figures,
               const std::function<void(const Figures&, Goals&)>& goals = {})
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();
    Goals checked;
    if (goals) {
        std::printf("\n");
        goals(figures, checked);
    }
    return checked.ExitCode();
}

inline int Run(int argc, char** argv, const std::function<void(const Figures&, Goals&)>& goals = {})
{
    Figures figures;
    return Run(argc, argv, figures, goals);
}

} // namespace SpeedGoal
