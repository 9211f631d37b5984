// velkor-catalogue on a generated 50 MB farm catalogue, the whole command from
// the file to the null device, against jq turning the same catalogue's item
// JSON into the same rows: what a script writer would use without the command.
// Both run as processes of their own in the same run. The command is expected
// to print the catalogue in under a second.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "SampleGrowth.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCatalogueBytes = 50u << 20;

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

// What a script writer would hand jq: the decorations that cost something and
// give experience, the type and validity named as the window names them.
constexpr std::string_view kJqFilter =
    R"(.item_info[] | select(.price != 0 and .exp != 0) | )"
    R"([.id, .desc, ({"1": "背景", "2": "屋子", "3": "栅栏", "4": "狗窝"}[.type | tostring] // "-"), )"
    R"(.name, .price, .exp, (if .valid == 0 then "-" else (.valid / 86400 | floor) end)] | @tsv)";

// The sample's farm records repeated to 50 MB between its own head and tail,
// and the same item JSON alone for jq. Removed at the end of the run.
class GeneratedCatalogue final
{
public:
    GeneratedCatalogue()
    {
        folder_ = fs::temp_directory_path() / ("velkor-bench-" + std::to_string(std::random_device()()));
        fs::create_directories(folder_);

        constexpr std::string_view kOpen = R"({"item_info": [)";
        const std::string text = GrowSample(ReadFile(VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml"), kOpen,
                                            "]}</item_info>", ", ", kCatalogueBytes);
        if (text.empty())
            return;
        WriteFile(Catalogue(), text);

        const std::size_t jsonStart = text.find(kOpen);
        const std::size_t jsonEnd = text.rfind("</item_info>");
        WriteFile(Json(), std::string_view(text).substr(jsonStart, jsonEnd - jsonStart));
        bytes_ = text.size();
    }

    ~GeneratedCatalogue()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    GeneratedCatalogue(const GeneratedCatalogue&) = delete;
    GeneratedCatalogue& operator=(const GeneratedCatalogue&) = delete;

    fs::path Catalogue() const { return folder_ / "data.xml"; }
    fs::path Json() const { return folder_ / "item_info.json"; }
    fs::path Filter() const { return folder_ / "rows.jq"; }
    std::size_t Bytes() const { return bytes_; }

private:
    fs::path folder_;
    std::size_t bytes_ = 0;
};

const GeneratedCatalogue& Catalogue()
{
    static const GeneratedCatalogue catalogue;
    return catalogue;
}

std::string Quoted(const std::string& text)
{
#ifdef _WIN32
    return "\"" + text + "\"";
#else
    return "'" + text + "'";
#endif
}

double ChildCpuSeconds()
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
    double cpuSeconds = 0; // the process's own, user and system
    double PerRun() const { return runs > 0 ? seconds / runs : 0; }
    double CpuPerRun() const { return runs > 0 ? cpuSeconds / runs : 0; }
};

Figure commandTsv;
Figure commandJson;
Figure jq;

void Measure(benchmark::State& state, Figure& figure, const std::string& command)
{
    if (Catalogue().Bytes() == 0) {
        state.SkipWithError("the sample catalogue has no item text");
        return;
    }
    // The first run warms the page cache for the input; it is left out.
    if (std::system(command.c_str()) != 0) {
        state.SkipWithError(("failed: " + command).c_str());
        return;
    }
    for (auto _ : state) {
        const double cpuBefore = ChildCpuSeconds();
        const auto started = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        figure.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        figure.cpuSeconds += ChildCpuSeconds() - cpuBefore;
        ++figure.runs;
        if (status != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Catalogue().Bytes()));
    state.counters["cpu_s_per_run"] = figure.CpuPerRun();
}

void BM_CommandTsv50MB(benchmark::State& state)
{
    Measure(state, commandTsv,
            Quoted(VELKOR_CATALOGUE_PROGRAM) + " farm " + Quoted(Catalogue().Catalogue().string()) + " > " +
                kNullDevice);
}
BENCHMARK(BM_CommandTsv50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CommandJson50MB(benchmark::State& state)
{
    Measure(state, commandJson,
            Quoted(VELKOR_CATALOGUE_PROGRAM) + " farm " + Quoted(Catalogue().Catalogue().string()) +
                " --format json > " + kNullDevice);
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
BENCHMARK(BM_JqTsv50MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (commandTsv.runs > 0) {
        const bool met = commandTsv.PerRun() < 1.0;
        std::printf("velkor-catalogue, 50 MB farm catalogue to tsv: %.0f ms per run (%.0f ms of CPU), "
                    "goal under 1000 ms %s\n",
                    commandTsv.PerRun() * 1e3, commandTsv.CpuPerRun() * 1e3, met ? "met" : "MISSED");
        if (jq.runs > 0) {
            std::printf("jq on the same item JSON: %.0f ms per run (%.0f ms of CPU): velkor-catalogue is "
                        "%.1fx as fast by the clock, %.1fx by CPU time\n",
                        jq.PerRun() * 1e3, jq.CpuPerRun() * 1e3, jq.PerRun() / commandTsv.PerRun(),
                        commandTsv.CpuPerRun() > 0 ? jq.CpuPerRun() / commandTsv.CpuPerRun() : 0.0);
        }
        return met ? 0 : 2;
    }
    return 0;
}
