// velkor-catalogue diff on a generated 50 MB farm catalogue and a changed copy
// of it (one row in a thousand dearer, one in a thousand gone, a few hundred
// new), against exporting both catalogues, as processes of their own, in the
// same run. The goal: a diff in about the time of the two exports; the ratio
// is printed.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "ChildStatus.h"
#include "CommandBench.h"
#include "Lcg.h"
#include "SpeedGoal.h"
#include "TestFiles.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCatalogueBytes = 50u << 20;
// What "about the time of two exports" is taken to be.
constexpr double kGoalRatio = 1.25;

constexpr std::string_view kSuits[] = {"音乐假日", "江南乐园", "欧式时光",
                                       "聖誕雪景", "蘿蔔農莊", "好運小鎮"};
constexpr std::string_view kKinds[] = {"背景", "小屋", "栅栏", "狗窝"};
constexpr int kPrices[] = {3000, 6000, 9000, 12000, 18000, 36000, 58000, 88000};
constexpr int kValidities[] = {0, 0, 604800, 2592000};

std::string Record(int id, int price, Lcg& random)
{
    const std::string_view suit = kSuits[random.next(std::size(kSuits))];
    const int kind = static_cast<int>(random.next(4));
    std::string record = R"({"FBPrice": 0, "desc": ")";
    record += suit;
    record += R"(", "exp": )" + std::to_string(price / 300 + 10) + R"(, "id": )" + std::to_string(id) +
              R"(, "name": ")";
    record += suit;
    record += kKinds[kind];
    record += R"(", "price": )" + std::to_string(price) + R"(, "type": )" + std::to_string(kind + 1) +
              R"(, "valid": )" + std::to_string(kValidities[random.next(std::size(kValidities))]) + "}";
    return record;
}

// The two catalogues, written once; removed at the end of the run.
class GeneratedPair final : public GeneratedFolder
{
public:
    GeneratedPair() : GeneratedFolder("velkor-bench-diff-")
    {
        constexpr std::string_view kHead =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<data version=\"252\">\n"
            "<item_info>{\"item_info\": [";
        constexpr std::string_view kTail = "]}</item_info>\n</data>\n";
        std::string olds(kHead);
        std::string news(kHead);
        olds.reserve(kCatalogueBytes + 4096);
        news.reserve(kCatalogueBytes + 4096);
        Lcg random;
        int id = 100000;
        for (int n = 0; olds.size() + kTail.size() < kCatalogueBytes; ++n, ++id) {
            const int price = kPrices[random.next(std::size(kPrices))];
            Lcg same = random;
            const std::string record = Record(id, price, random);
            const char* separator = n == 0 ? "" : ", ";
            olds += separator;
            olds += record;
            if (n % 1000 == 500)
                continue; // gone
            news += separator;
            news += n % 1000 == 250 ? Record(id, price + 1000, same) : record;
        }
        for (int n = 0; n < 300; ++n)
            news += ", " + Record(id++, kPrices[n % 8], random);
        olds += kTail;
        news += kTail;
        WriteFile(Old(), olds);
        WriteFile(New(), news);
        SetBytes(olds.size());
    }

    fs::path Old() const { return File("data_old.xml"); }
    fs::path New() const { return File("data_new.xml"); }
};

const GeneratedPair& Pair()
{
    static const GeneratedPair pair;
    return pair;
}

Figure twoExports;
Figure diff;

// Runs the commands one after the other as one run. diff's exit code
// 1 ("they differ") is its success here.
void Measure(benchmark::State& state, Figure& figure, const std::vector<std::string>& commands,
             int expectedStatus)
{
    const auto run = [&]() {
        for (const std::string& command : commands) {
            if (ExitCodeOf(std::system(command.c_str())) != expectedStatus)
                return false;
        }
        return true;
    };
    const std::string failure = "failed: " + commands.front();
    if (Pair().Bytes() == 0) {
        state.SkipWithError(failure.c_str());
        return;
    }
    MeasureRuns(state, figure, 2 * Pair().Bytes(), failure, run);
}

void BM_TwoExports50MB(benchmark::State& state)
{
    Measure(state, twoExports,
            {Program() + " farm " + Quoted(Pair().Old().string()) + " > " + kNullDevice,
             Program() + " farm " + Quoted(Pair().New().string()) + " > " + kNullDevice},
            0);
}

void BM_Diff50MB(benchmark::State& state)
{
    Measure(state, diff,
            {Program() + " diff farm " + Quoted(Pair().Old().string()) + " " + Quoted(Pair().New().string()) +
             " > " + kNullDevice},
            1);
}

// One run's peak resident memory in MB and its page faults, once the timed
// runs are over; nothing on Windows, where only the clock is measured.
struct Peak
{
    double megabytes = 0;
    long faults = 0;
};

Peak PeakOf(const std::string& command)
{
#ifdef _WIN32
    (void)command;
    return {};
#else
    // A fork, not a spawn that shares this process's memory until the exec:
    // Linux counts the memory the child starts with into its peak, and a
    // fork's is this process's memory now, not at the catalogues' writing.
    const pid_t child = fork();
    if (child < 0)
        return {};
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return {};
    // Linux gives the largest resident set of the shell and what it ran, in kB.
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_minflt + usage.ru_majflt};
#endif
}

// Taking turns, so that a busy spell of the machine falls on both.
BENCHMARK(BM_TwoExports50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Diff50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TwoExports50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Diff50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (twoExports.runs == 0 || diff.runs == 0)
        return 0;
    const double ratio = diff.PerRun() / twoExports.PerRun();
    const double cpuRatio = twoExports.CpuPerRun() > 0 ? diff.CpuPerRun() / twoExports.CpuPerRun() : 0.0;
    std::printf(
        "velkor-catalogue diff, 50 MB farm catalogue against a changed copy: %.0f ms per run (%.0f ms "
        "of CPU); exporting both: %.0f ms (%.0f ms of CPU)\n",
        diff.PerRun() * 1e3, diff.CpuPerRun() * 1e3, twoExports.PerRun() * 1e3, twoExports.CpuPerRun() * 1e3);
    const Peak diffPeak = PeakOf(Program() + " diff farm " + Quoted(Pair().Old().string()) + " " +
                                 Quoted(Pair().New().string()) + " > " + kNullDevice);
    const Peak exportPeak =
        PeakOf(Program() + " farm " + Quoted(Pair().Old().string()) + " > " + kNullDevice);
    std::printf(
        "diff / two exports by CPU time: %.2f; diff's peak memory %.0f MB with %ld page faults (the two "
        "catalogues: %.0f MB; one export: %.0f MB, %ld faults)\n",
        cpuRatio, diffPeak.megabytes, diffPeak.faults, 2.0 * static_cast<double>(Pair().Bytes()) / (1 << 20),
        exportPeak.megabytes, exportPeak.faults);
    SpeedGoal::Goals goals;
    goals.Check("diff / two exports, by the clock", ratio, SpeedGoal::Bound::AtMost, kGoalRatio, "x");
    return goals.ExitCode();
}
