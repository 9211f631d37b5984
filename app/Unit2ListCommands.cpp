#include "Unit2.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QAction>
#include <QColor>
#include <QItemSelectionModel>
#include <QTableView>

#include "AnsiTextQt.h"
#include "CatalogueModel.h"
#include "CatalogueRow.h"
#include "Clipboard.h"
#include "Cp936Texts.h"
#include "IdString.h"
#include "LabeledEdit.h"
#include "ListView.h"
#include "RzStatusPane.h"
#include "SortKeys.h"
#include "ViewFlags.h"

namespace {

// The ID column's name in a status message; the other names are Chinese
// (Cp936Texts.h).
constexpr std::string_view kIdName = "ID";

const QColor kSkyBlue(166, 202, 240);

// The list selects whole rows, so a row counts as selected when any of its
// cells is.
std::optional<int> FirstSelectedRow(const QItemSelectionModel& selection)
{
    const int rows = selection.model() ? selection.model()->rowCount() : 0;
    std::optional<int> first;
    for (const QItemSelectionRange& range : selection.selection()) {
        if (range.isValid() && range.top() < rows && (!first || range.top() < *first))
            first = range.top();
    }
    return first;
}

// The selected rows as sorted runs, read again only after the selection or the
// rows have changed. A join asks about every row after letting other handlers
// run; this keeps each question logarithmic in the number of runs, however
// scattered a sort has left the selection.
class SelectedRowRuns final
{
public:
    explicit SelectedRowRuns(const QItemSelectionModel& selection) : selection_(selection)
    {
        const auto stale = [this] { stale_ = true; };
        QObject::connect(&selection, &QItemSelectionModel::selectionChanged, &watch_, stale);
        QObject::connect(&selection, &QItemSelectionModel::modelChanged, &watch_, stale);
        if (const QAbstractItemModel* model = selection.model()) {
            QObject::connect(model, &QAbstractItemModel::modelReset, &watch_, stale);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, &watch_, stale);
            QObject::connect(model, &QAbstractItemModel::rowsInserted, &watch_, stale);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watch_, stale);
            QObject::connect(model, &QAbstractItemModel::rowsMoved, &watch_, stale);
        }
    }

    bool contains(int row)
    {
        if (stale_)
            reread();
        const auto after = std::upper_bound(runs_.begin(), runs_.end(), row,
                                            [](int value, const Run& run) { return value < run.first; });
        return after != runs_.begin() && row <= std::prev(after)->second;
    }

private:
    using Run = std::pair<int, int>; // first and last row

    void reread()
    {
        runs_.clear();
        for (const QItemSelectionRange& range : selection_.selection()) {
            if (range.isValid())
                runs_.emplace_back(range.top(), range.bottom());
        }
        std::sort(runs_.begin(), runs_.end());
        // Ranges of different columns may overlap; merged runs keep the search exact.
        std::vector<Run> merged;
        merged.reserve(runs_.size());
        for (const Run& run : runs_) {
            if (!merged.empty() && run.first <= merged.back().second + 1)
                merged.back().second = std::max(merged.back().second, run.second);
            else
                merged.push_back(run);
        }
        runs_ = std::move(merged);
        stale_ = false;
    }

    const QItemSelectionModel& selection_;
    std::vector<Run> runs_;
    bool stale_ = true;
    QObject watch_; // the connections end with it
};

void CopyFirstSelected(TForm2& form, int column, std::string_view name)
{
    const std::optional<int> row = FirstSelectedRow(*form.ListView1->selectionModel());
    if (!row)
        return;
    const std::string cell = form.ListModel->row(*row).cells.at(static_cast<std::size_t>(column));
    PutOnClipboard(cell);
    std::string status(name);
    status += '(';
    status += cell;
    status += ')';
    status += kCopiedToClipboard.cp936;
    form.ShowStatus(status);
}

} // namespace

void TForm2::ListView1ColumnClick(int column)
{
    StripeSuits = column == CatalogueRow::Id;
    SortColumn = column;
    SortSign = SortSign == 1 ? -1 : 1;
    // The shading has just been switched; a sort that fails moves no row and
    // would leave the old shading on screen. The paint comes after the sort.
    ListView1->viewport()->update();
    // The model orders the rows as ListView1Compare does, from keys formed
    // once per row; a cell that is no integer escapes from here to the error
    // box, with every row still in place. A lone row is never compared, so its
    // cells are never converted.
    if (ListModel->rowCount() > 1)
        ListModel->sortRows(SortColumn, SortSign);
}

int TForm2::ListView1Compare(const CatalogueRow& item1, const CatalogueRow& item2) const
{
    return CompareRows(item1, item2, static_cast<CatalogueRow::Column>(SortColumn)) * SortSign;
}

QVariant TForm2::ListView1CustomDrawItem(int position)
{
    // Item views paint through the window's back buffer already, so there is
    // no double buffering to switch on here.
    if (!StripeSuits || !FarmShown)
        return {};
    return position % 4 == 0 ? QVariant(kSkyBlue) : QVariant();
}

void TForm2::ListView1DblClick()
{
    CopyFirstSelected(*this, CatalogueRow::Id, kIdName);
}

void TForm2::PopupMenu2Popup()
{
    const bool anySelected = ListView1->selectionModel()->hasSelection();
    for (QAction* item : {N2, N3, ID1}) {
        PumpMessages();
        item->setEnabled(anySelected);
    }
}

void TForm2::N2Click()
{
    CopyFirstSelected(*this, CatalogueRow::SuitSeries, kSuitSeriesName.cp936);
}

void TForm2::N3Click()
{
    CopyFirstSelected(*this, CatalogueRow::ItemName, kItemNameName.cp936);
}

void TForm2::ID1Click()
{
    SelectedRowRuns selected(*ListView1->selectionModel());
    std::string joined;
    const int count = ListModel->rowCount();
    for (int position = 0; position < count; ++position) {
        PumpMessages();
        // A load may have emptied the list meanwhile: the join goes on over
        // the rows present and ends where the list now ends.
        if (position >= ListModel->rowCount())
            break;
        if (!selected.contains(position))
            continue;
        AppendToIdString(joined, ListModel->row(position).cells[CatalogueRow::Id]);
    }
    const QString text = FromAnsi(joined);
    // A line edit cuts its text at 32767 characters unless told otherwise;
    // the IDs of a few thousand rows must reach the box whole.
    if (LabeledEdit1->maxLength() < text.size())
        LabeledEdit1->setMaxLength(static_cast<int>(text.size()));
    LabeledEdit1->setText(text);
}

void TForm2::ShowStatus(const std::string& text)
{
    const QString caption = FromAnsi(text);
    if (RzStatusPane1->text() != caption)
        RzStatusPane1->setText(caption);
    PumpMessages();
}
