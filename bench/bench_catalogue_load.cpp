// A whole farm load in the window, offscreen: from the click on "获取农场" to
// the statistics caption, with a 20,000-record catalogue served from loopback.
// The reader pumps the window's events at every record, so this measures the
// fetch, the conversion, the reader and the per-record pumping together.
//
//   QT_QPA_PLATFORM=offscreen bench/bench_catalogue_load

#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>

#include "Application.h"
#include "CatalogueModel.h"
#include "CatalogueTexts.h"
#include "LabeledEdit.h"
#include "LoopbackServer.h"
#include "ModelThread.h"
#include "SpeedGoal.h"
#include "Unit2.h"

namespace {

constexpr int kFarmRecords = 20'000;

void BM_FarmLoad(benchmark::State& state)
{
    LoopbackServer server;
    server.Serve("/farm.xml", FarmCatalogue(1, static_cast<int>(state.range(0))));
    TForm2 form;
    form.show();
    form.LabeledEdit9->setText(QString::fromStdString(server.Url("/farm.xml")));
    QCoreApplication::processEvents();

    for (auto _ : state) {
        form.Button37->click();
        while (!form.Button37->isEnabled())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (form.ListModel->rowCount() != state.range(0))
            state.SkipWithError("the list did not fill");
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    // Seconds per row, the pumping included.
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Let the finished workers delete themselves before the next run.
    while (TModelThread::LiveCount() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
BENCHMARK(BM_FarmLoad)->Arg(kFarmRecords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// One call of the pump with nothing waiting: the floor of the per-record cost.
void BM_PumpMessagesIdle(benchmark::State& state)
{
    TForm2 form;
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        form.PumpMessages();
}
BENCHMARK(BM_PumpMessagesIdle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    // No goal: the figures are read against an earlier build's.
    return SpeedGoal::Run(argc, argv);
}
