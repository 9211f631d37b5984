// velkor-catalogue on a generated 50 MB farm catalogue, the whole command from
// the file to the null device, against jq turning the same catalogue's item
// JSON into the same rows: what a script writer would use without the command.
// Both run as processes of their own in the same run. The command is expected
// to print the catalogue in under a second. The same catalogue's workbook
// (--format xlsx) is timed against the tsv, goal at most 8 times the tsv's.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "CommandBench.h"
#include "SampleGrowth.h"
#include "SpeedGoal.h"
#include "TestFiles.h"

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
void BM_CommandXlsx50MB(benchmark::State& state)
{
    Measure(state, workbook,
            Program() + " farm " + Quoted(Catalogue().Catalogue().string()) + " --format xlsx --output " +
                Quoted(Catalogue().Workbook().string()));
}
BENCHMARK(BM_CommandXlsx50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

BENCHMARK(BM_JqTsv50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void CheckGoals(const SpeedGoal::Figures& figures, SpeedGoal::Goals& goals)
{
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
    const auto seconds = figures.RealSeconds("BM_CommandTsv50MB");
    goals.Check("velkor-catalogue, 50 MB farm catalogue to tsv, per run",
                seconds ? std::optional(*seconds * 1e3) : std::nullopt, SpeedGoal::Bound::AtMost, 1000,
                " ms");
    goals.Check("the same rows as a workbook / the tsv, by the clock",
                workbook.runs > 0 && commandTsv.runs > 0
                    ? std::optional(workbook.PerRun() / commandTsv.PerRun())
                    : std::nullopt,
                SpeedGoal::Bound::AtMost, kWorkbookGoal, "x");
}

} // namespace

int main(int argc, char** argv)
{
    return SpeedGoal::Run(argc, argv, CheckGoals);
}
