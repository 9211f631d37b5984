#include "Unit2.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTableView>

#include "AnsiTextQt.h"
#include "CatalogueModel.h"
#include "LabeledEdit.h"
#include "ListRefreshThrottle.h"
#include "ListView.h"
#include "ModelThread.h"
#include "RzLabel.h"
#include "ViewFlags.h"

namespace {

// Each command disables only its own button, so a farm and a pasture load can
// run at the same time; both fill the one list.
void StartLoad(TForm2& form, QPushButton& button, CatalogueKind kind)
{
    button.setEnabled(false);
    form.ListModel->clear();
    StripeSuits = true;
    const std::string address = ToAnsi(form.LabeledEdit9->text());
    new TModelThread(form.Gate(), address, kind); // runs at once and deletes itself
}

} // namespace

void TForm2::Button37Click()
{
    StartLoad(*this, *Button37, CatalogueKind::Farm);
}

void TForm2::Button1Click()
{
    StartLoad(*this, *Button1, CatalogueKind::Pasture);
}

void TForm2::PumpMessages()
{
    // Runs everything posted so far, a worker's queued hand-off included, so a
    // reader that becomes due while another one pumps runs to its end here.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TForm2::AppendRow(CatalogueRow row)
{
    if (listThrottle_ == nullptr)
        listThrottle_ = new ListRefreshThrottle(*ListView1);
    listThrottle_->RowAppended();
    ListModel->appendRow(std::move(row));
}

std::size_t TForm2::RowCount() const
{
    return static_cast<std::size_t>(ListModel->rowCount());
}

void TForm2::SetStatistics(const std::string& caption)
{
    RzLabel1->setText(FromAnsi(caption));
}

void TForm2::EnableLoadButton(CatalogueKind kind)
{
    (kind == CatalogueKind::Farm ? Button37 : Button1)->setEnabled(true);
}
