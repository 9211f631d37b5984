// velkor-catalogue on a generated 50 MB farm catalogue, the whole command from
// the file to the null device, against jq turning the same catalogue's item
// JSON into the same rows: what a script writer would use without the command.
// Both run as processes of their own in the same run. The command is expected
// to print the catalogue in under a second. The same catalogue's workbook is
// timed against the tsv: the rows read as the command reads them and written
// by the workbook writer in this process, goal at most 8 times the tsv's.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "CatalogueSteps.h"
#include "CommandBench.h"
#include "SampleGrowth.h"
#include "SpeedGoal.h"
#include "TestFiles.h"
#include "WorkbookWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCatalogueBytes = 50u << 20;

// What a script writer would hand jq: the decorations that cost something and
// give experience, the type and validity named as the window names them.
constexpr std::string_view kJqFilter =
    R"(.item_info[] | select(.price != 0 and .exp != 0) | )"
    R"([.id, .desc, ({"1": "背景", "2": "屋子", "3": "栅栏", "4": "狗窝"}[.type | tostring] // "-"), )"
    R"(.name, .price, .exp, (if .valid == 0 then "-" else (.valid / 86400 | floor) end)] | @tsv)";

// The sample's farm records repeated to 50 MB between its own head and tail,
// and the same item JSON alone for jq. Removed at the end of the run.
class GeneratedCatalogue final : public GeneratedFolder
{
public:
    GeneratedCatalogue() : GeneratedFolder("velkor-bench-")
    {
        constexpr std::string_view kOpen = R"({"item_info": [)";
        const std::string text = GrowSample(ReadFile(VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml"), kOpen,
                                            "]}</item_info>", ", ", kCatalogueBytes);
        if (text.empty())
            return;
        WriteFile(Catalogue(), text);

        const std::size_t jsonStart = text.find(kOpen);
        const std::size_t jsonEnd = text.rfind("</item_info>");
        WriteFile(Json(), std::string_view(text).substr(jsonStart, jsonEnd - jsonStart));
        SetBytes(text.size());
    }

    fs::path Catalogue() const { return File("data.xml"); }
    fs::path Json() const { return File("item_info.json"); }
    fs::path Filter() const { return File("rows.jq"); }
    fs::path Workbook() const { return File("rows.xlsx"); }
};

const GeneratedCatalogue& Catalogue()
{
    static const GeneratedCatalogue catalogue;
    return catalogue;
}

Figure commandTsv;
Figure commandJson;
Figure jq;
Figure workbook;
// What the workbook falls behind the tsv by, at most.
constexpr double kWorkbookGoal = 8;

void Measure(benchmark::State& state, Figure& figure, const std::string& command)
{
    if (Catalogue().Bytes() == 0) {
        state.SkipWithError("the sample catalogue has no item text");
        return;
    }
    MeasureRuns(state, figure, Catalogue().Bytes(), "failed: " + command,
                [&] { return std::system(command.c_str()) == 0; });
}

void BM_CommandTsv50MB(benchmark::State& state)
{
    Measure(state, commandTsv,
            Program() + " farm " + Quoted(Catalogue().Catalogue().string()) + " > " + kNullDevice);
}
BENCHMARK(BM_CommandTsv50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CommandJson50MB(benchmark::State& state)
{
    Measure(state, commandJson,
            Program() + " farm " + Quoted(Catalogue().Catalogue().string()) + " --format json > " +
                kNullDevice);
}
BENCHMARK(BM_CommandJson50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_JqTsv50MB(benchmark::State& state)
{
    if (std::system((std::string("jq --version > ") + kNullDevice).c_str()) != 0) {
        state.SkipWithError("jq is not installed (tools/install_packages.sh installs it)");
        return;
    }
    WriteFile(Catalogue().Filter(), kJqFilter);
    Measure(state, jq,
            "jq -r -f " + Quoted(Catalogue().Filter().string()) + " " + Quoted(Catalogue().Json().string()) +
                " > " + kNullDevice);
}
// The file read, converted and its rows written to a workbook, as the command
// does with --format xlsx, timed in this process: clock and CPU time.
void BM_WorkbookXlsx50MB(benchmark::State& state)
{
    if (Catalogue().Bytes() == 0) {
        state.SkipWithError("the sample catalogue has no item text");
        return;
    }
    const auto cpuSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    };
    for (auto _ : state) {
        const double cpuBefore = cpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        const std::optional<std::string> text =
            PrepareCatalogueText(CatalogueKind::Farm, ReadFile(Catalogue().Catalogue()));
        WorkbookWriter writer(Catalogue().Workbook().string(), false);
        ReadCatalogueRows(
            CatalogueKind::Farm, text.value_or(""), [] {}, [&writer](CatalogueRow row) { writer.Row(row); });
        const std::string failure = writer.Finish();
        workbook.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        workbook.cpuSeconds += cpuSeconds() - cpuBefore;
        ++workbook.runs;
        if (!text || !failure.empty()) {
            state.SkipWithError(("the workbook failed: " + failure).c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Catalogue().Bytes()));
}
BENCHMARK(BM_WorkbookXlsx50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK(BM_JqTsv50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SpeedGoal::Figures figures;
    benchmark::RunSpecifiedBenchmarks(&figures);
    benchmark::Shutdown();

    if (commandTsv.runs > 0) {
        std::printf("velkor-catalogue, 50 MB farm catalogue to tsv: %.0f ms per run (%.0f ms of CPU)\n",
                    commandTsv.PerRun() * 1e3, commandTsv.CpuPerRun() * 1e3);
        if (jq.runs > 0) {
            std::printf("jq on the same item JSON: %.0f ms per run (%.0f ms of CPU): velkor-catalogue is "
                        "%.1fx as fast by the clock, %.1fx by CPU time\n",
                        jq.PerRun() * 1e3, jq.CpuPerRun() * 1e3, jq.PerRun() / commandTsv.PerRun(),
                        commandTsv.CpuPerRun() > 0 ? jq.CpuPerRun() / commandTsv.CpuPerRun() : 0.0);
        }
    }
    SpeedGoal::Goals goals;
    const auto seconds = figures.RealSeconds("BM_CommandTsv50MB");
    goals.Check("velkor-catalogue, 50 MB farm catalogue to tsv, per run",
                seconds ? std::optional(*seconds * 1e3) : std::nullopt, SpeedGoal::Bound::AtMost, 1000,
                " ms");
    goals.Check("the same rows as a workbook / the tsv, by the clock",
                workbook.runs > 0 && commandTsv.runs > 0
                    ? std::optional(workbook.PerRun() / commandTsv.PerRun())
                    : std::nullopt,
                SpeedGoal::Bound::AtMost, kWorkbookGoal, "x");
    return goals.ExitCode();
}
