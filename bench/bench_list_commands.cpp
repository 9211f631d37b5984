// The list's commands on a full list of 20,000 rows, in the window itself on
// the offscreen platform: a header click (sort plus the model's and views'
// work on the layout change, no painting) and the ID join with a message pump
// before every row, each with a goal.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include <QItemSelectionModel>
#include <QTableView>

#include "AnsiText.h"
#include "Application.h"
#include "CatalogueModel.h"
#include "LabeledEdit.h"
#include "Lcg.h"
#include "ListView.h"
#include "SpeedGoal.h"
#include "Unit2.h"
#include "ViewFlags.h"

namespace {

// Builds a filled form for each benchmark call, then times header clicks or ID joins on it through
// the form's own handlers. Filling and selecting happen before the timed loop, and the selection
// pattern decides how fragmented the selection is that the command has to deal with. The
// application object in main must exist before any form is built and outlives them all. After the
// runs, main finds each result by its captured name and checks it in milliseconds.
constexpr int kRows = 20000;

// The patterns range from no selection through one block to pieces scattered over the list.
enum class Selection : int
{
    None,
    All,
    HalfThenSorted,
    EveryOther
};

// Picks from text already converted, where each of these characters takes two bytes. The offset is
// therefore always even: 26 characters fill 52 bytes, and the last pair starts at 50. A one-byte
// character in the literal would shift the pairs after it.
std::string ChineseName(Lcg& random)
{
    static const std::string characters = Utf8ToAnsi("背景屋子栅栏狗窝春夏秋冬花园小木城堡海边童话梦幻星空");
    std::string name;
    const std::uint32_t length = 2 + random.next(4);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::size_t at = 2 * random.next(static_cast<std::uint32_t>(characters.size() / 2));
        name.append(characters, at, 2);
    }
    return name;
}

std::unique_ptr<TForm2> FullList(Selection selection)
{
    // These settings outlive a form, so they are set afresh before each one is built; otherwise a
    // sort from an earlier benchmark could carry over.
    StripeSuits = true;
    FarmShown = true;
    SortColumn = 0;
    SortSign = 0;
    auto form = std::make_unique<TForm2>();
    Lcg random;
    for (int i = 0; i < kRows; ++i) {
        // Ids are drawn at random from 10000 to 99999, so they arrive unsorted and can repeat.
        form->AppendRow(
            CatalogueRow{{std::to_string(10000 + random.next(90000)), ChineseName(random), "-",
                          ChineseName(random), std::to_string(random.next(2000) * 100),
                          std::to_string(random.next(500)), std::to_string(1 + random.next(30))}});
    }
    QItemSelectionModel* model = form->ListView1->selectionModel();
    // Rows widens an index in one column to its whole row, so the ranges below name only the Id
    // column.
    const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    switch (selection) {
    case Selection::None:
        break;
    case Selection::All:
        form->ListView1->selectAll();
        break;
    case Selection::HalfThenSorted:
        // One block, then scattered over the list by a sort.
        model->select(QItemSelection(form->ListModel->index(0, CatalogueRow::Id),
                                     form->ListModel->index(kRows / 2 - 1, CatalogueRow::Id)),
                      rows);
        // Must follow the selection: sorting first would leave rows 0 to 9,999 selected as one
        // block.
        form->ListView1ColumnClick(CatalogueRow::Price);
        break;
    case Selection::EveryOther: {
        // Collects 10,000 separate one-row ranges, rows 0, 2, 4 up to 19,998, and applies them in
        // one call rather than one selection change per row. The gaps keep neighbouring ranges
        // from merging.
        QItemSelection every;
        for (int i = 0; i < kRows; i += 2)
            every.select(form->ListModel->index(i, CatalogueRow::Id),
                         form->ListModel->index(i, CatalogueRow::Id));
        model->select(every, rows);
        break;
    }
    }
    return form;
}

void BM_HeaderClick(benchmark::State& state, int column, Selection selection)
{
    // The form is not shown here, unlike in the join below.
    auto form = FullList(selection);
    for (auto _ : state)
        form->ListView1ColumnClick(column); // the direction alternates at every click
    state.counters["rows"] = kRows;
}
// The second argument becomes part of the name, "BM_HeaderClick/price", which main uses for its
// lookup.
BENCHMARK_CAPTURE(BM_HeaderClick, price, int(CatalogueRow::Price), Selection::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeaderClick, id, int(CatalogueRow::Id), Selection::None)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeaderClick, item_name, int(CatalogueRow::ItemName), Selection::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeaderClick, price_all_selected, int(CatalogueRow::Price), Selection::All)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeaderClick, price_half_selected_scattered, int(CatalogueRow::Price),
                  Selection::HalfThenSorted)
    ->Unit(benchmark::kMillisecond);

void BM_JoinSelectedIds(benchmark::State& state, Selection selection)
{
    auto form = FullList(selection);
    form->show();
    // Handles the events that showing the window queued, so that the first timed join doesn't pay
    // for them.
    form->PumpMessages();
    for (auto _ : state)
        form->ID1Click();
    // Counts separators plus one: "10,20,30" has two commas and gives 3. An empty text would also
    // count as 1.
    state.counters["ids"] = static_cast<double>(form->LabeledEdit1->text().count(u',') + 1);
}
BENCHMARK_CAPTURE(BM_JoinSelectedIds, all_selected, Selection::All)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JoinSelectedIds, half_selected_scattered_by_a_sort, Selection::HalfThenSorted)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_JoinSelectedIds, every_other_row, Selection::EveryOther)->Unit(benchmark::kMillisecond);

// Keeps a missing time missing; 0.05 s becomes 50 ms.
std::optional<double> Milliseconds(std::optional<double> seconds)
{
    return seconds ? std::optional(*seconds * 1e3) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform when the application object is created, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    return SpeedGoal::Run(argc, argv, [](const SpeedGoal::Figures& figures, SpeedGoal::Goals& goals) {
        for (const char* click :
             {"price", "id", "item_name", "price_all_selected", "price_half_selected_scattered"})
            goals.Check(std::string("header click, ") + click,
                        Milliseconds(figures.CpuSeconds(std::string("BM_HeaderClick/") + click)),
                        SpeedGoal::Bound::AtMost, 50, " ms");
        // These strings must equal the captured names above; a join renamed in one place only
        // would no longer be found.
        for (const char* join : {"all_selected", "half_selected_scattered_by_a_sort", "every_other_row"})
            goals.Check(std::string("ID join, ") + join,
                        Milliseconds(figures.CpuSeconds(std::string("BM_JoinSelectedIds/") + join)),
                        SpeedGoal::Bound::AtMost, 500, " ms");
    });
}
