// velkor-catalogue diff on a generated 50 MB farm catalogue and a changed copy
// of it (one row in a thousand dearer, one in a thousand gone, a few hundred
// new), against exporting both catalogues, as processes of their own, in the
// same run. The goals: a diff in about the time of the two exports, and a
// diff's peak memory within the two texts it holds whole and its packed row
// index above a diff of the small samples, measured in the same run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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
// What diff keeps a row beside the texts: its place in the packed row index
// (RowIndex) and, while the sides are matched, its ID's sort key. Made cells,
// wide rows and the changes themselves are few here. Each side's index is
// reserved ahead and asks for large pages, so the page its rows end in is
// resident whole.
constexpr int kRowIndexBytes = 32;
constexpr int kIdKeyBytes = 8;
constexpr double kLargePageMB = 2;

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
            ++rows_;
            if (n % 1000 == 500)
                continue; // gone
            news += separator;
            news += n % 1000 == 250 ? Record(id, price + 1000, same) : record;
            ++rows_;
        }
        for (int n = 0; n < 300; ++n, ++rows_) {
            news += ", ";
            news += Record(id++, kPrices[n % 8], random);
        }
        olds += kTail;
        news += kTail;
        WriteFile(Old(), olds);
        WriteFile(New(), news);
        newBytes_ = news.size();
        SetBytes(olds.size());
    }

    fs::path Old() const { return File("data_old.xml"); }
    fs::path New() const { return File("data_new.xml"); }
    // Both catalogues' rows together: every record costs something and gives
    // experience.
    std::size_t Rows() const { return rows_; }
    std::size_t BothBytes() const { return Bytes() + newBytes_; }

private:
    std::size_t rows_ = 0;
    std::size_t newBytes_ = 0;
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

std::optional<Peak> PeakOf(const std::string& command)
{
#ifdef _WIN32
    (void)command;
    return std::nullopt;
#else
    // A fork, not a spawn that shares this process's memory until the exec:
    // Linux counts the memory the child starts with into its peak, and a
    // fork's is this process's memory now, not at the catalogues' writing.
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    // Linux gives the largest resident set of the shell and what it ran, in kB.
    return Peak{static_cast<double>(usage.ru_maxrss) / 1024.0, usage.ru_minflt + usage.ru_majflt};
#endif
}

// Taking turns, so that a busy spell of the machine falls on both.
BENCHMARK(BM_TwoExports50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Diff50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TwoExports50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Diff50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void CheckGoals(const SpeedGoal::Figures&, SpeedGoal::Goals& goals)
{
    const bool bothRan = twoExports.runs > 0 && diff.runs > 0;
    if (bothRan) {
        std::printf(
            "velkor-catalogue diff, 50 MB farm catalogue against a changed copy: %.0f ms per run (%.0f "
            "ms of CPU); exporting both: %.0f ms (%.0f ms of CPU); by CPU time %.2fx\n",
            diff.PerRun() * 1e3, diff.CpuPerRun() * 1e3, twoExports.PerRun() * 1e3,
            twoExports.CpuPerRun() * 1e3,
            twoExports.CpuPerRun() > 0 ? diff.CpuPerRun() / twoExports.CpuPerRun() : 0.0);
    }
    goals.Check("diff / two exports, by the clock",
                bothRan ? std::optional(diff.PerRun() / twoExports.PerRun()) : std::nullopt,
                SpeedGoal::Bound::AtMost, kGoalRatio, "x");

    // The peak is read only when the diff itself ran well. The same diff of
    // the two small sample catalogues is measured beside it, so that the
    // libraries and code the command maps, and the shell around it, do not
    // count against the index.
    const std::optional<Peak> start =
        diff.runs > 0
            ? PeakOf(Program() + " diff farm " + Quoted(VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml") + " " +
                     Quoted(VELKOR_SAMPLES_DIR "/data_zh_CN_v_253.xml") + " > " + kNullDevice)
            : std::nullopt;
    const std::optional<Peak> diffPeak =
        start ? PeakOf(Program() + " diff farm " + Quoted(Pair().Old().string()) + " " +
                       Quoted(Pair().New().string()) + " > " + kNullDevice)
              : std::nullopt;
    std::optional<double> peakRatio;
    if (diffPeak) {
        const double textsMB = static_cast<double>(Pair().BothBytes()) / (1 << 20);
        const double indexMB = static_cast<double>(kRowIndexBytes + kIdKeyBytes) *
                               static_cast<double>(Pair().Rows()) / (1 << 20);
        const double boundMB = start->megabytes + textsMB + indexMB + 2 * kLargePageMB;
        peakRatio = diffPeak->megabytes / boundMB;
        const std::optional<Peak> exportPeak =
            PeakOf(Program() + " farm " + Quoted(Pair().Old().string()) + " > " + kNullDevice);
        std::printf("diff's peak memory %.0f MB with %ld page faults, against %.0f MB: the samples' diff "
                    "%.1f MB, the "
                    "two catalogues %.0f MB, %zu rows' index %.0f MB; one export %.0f MB, %ld faults\n",
                    diffPeak->megabytes, diffPeak->faults, boundMB, start->megabytes, textsMB, Pair().Rows(),
                    indexMB, exportPeak ? exportPeak->megabytes : 0.0, exportPeak ? exportPeak->faults : 0L);
    }
    goals.Check("diff's peak memory / (the samples' diff + old and new text + " +
                    std::to_string(kRowIndexBytes + kIdKeyBytes) +
                    " bytes a row: " + std::to_string(kRowIndexBytes) + " of the row index, " +
                    std::to_string(kIdKeyBytes) + " of the ID sort key; and a large page a side)",
                peakRatio, SpeedGoal::Bound::AtMost, 1, "x");
}

} // namespace

int main(int argc, char** argv)
{
    return SpeedGoal::Run(argc, argv, CheckGoals);
}
