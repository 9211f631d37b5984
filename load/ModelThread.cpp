#include "ModelThread.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "CatalogueRows.h"
#include "CatalogueTarget.h"
#include "HandOffGate.h"
#include "MyHttp.h"
#include "VelkorConfig.h"
#include "ViewFlags.h"

namespace {

std::mutex pastureAddressMutex;

std::string& PastureAddressSlot()
{
    static std::string address = VELKOR_PASTURE_ADDRESS;
    return address;
}

} // namespace

TModelThread::TModelThread(std::shared_ptr<HandOffGate> gate, std::string url, CatalogueKind kind)
    : Url(std::move(url)), Kind(kind), gate_(std::move(gate))
{
    ++liveCount_;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    start();
    // start() reports a thread it could not create only as a warning, leaving
    // the thread neither running nor finished. The click that made this worker
    // reports it instead.
    if (!isRunning() && !isFinished()) {
        --liveCount_;
        throw std::runtime_error("Thread creation error");
    }
}

TModelThread::~TModelThread()
{
    --liveCount_;
}

std::string TModelThread::PastureAddress()
{
    const std::lock_guard lock(pastureAddressMutex);
    return PastureAddressSlot();
}

void TModelThread::SetPastureAddress(std::string address)
{
    const std::lock_guard lock(pastureAddressMutex);
    PastureAddressSlot() = std::move(address);
}

void TModelThread::run()
{
    // Nothing may leave a thread body; a failed load simply ends here, its
    // button staying disabled.
    try {
        Execute();
    } catch (...) {
    }
}

void TModelThread::Execute()
{
    TMyHttp http;
    http.SetCancel(gate_->Downloads());
    FarmShown = Kind == CatalogueKind::Farm;
    const std::string address = Kind == CatalogueKind::Farm ? Url : PastureAddress();
    Text = PrepareCatalogueText(Kind, http.GetPage(address)).value_or(std::string()); // rejected: no rows
    gate_->Run([this](CatalogueTarget& target) { Fill(target, Kind); });
}

void TModelThread::FillFarm(CatalogueTarget& target)
{
    Fill(target, CatalogueKind::Farm);
}

void TModelThread::FillPasture(CatalogueTarget& target)
{
    Fill(target, CatalogueKind::Pasture);
}

// The row callback binds the reader's row by reference, so that it is moved
// only into the window, not first into a parameter of its own.
void TModelThread::Fill(CatalogueTarget& target, CatalogueKind kind)
{
    ReadCatalogueRows(
        kind, Text, [&target] { target.PumpMessages(); },
        [&target](CatalogueRow&& row) { target.AppendRow(std::move(row)); });
    target.SetStatistics(StatisticsCaption(target.RowCount()));
    target.EnableLoadButton(kind);
}
