#include "ModelThread.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "AnsiText.h"
#include "CatalogueReader.h"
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
    const bool farm = Kind == CatalogueKind::Farm;
    TMyHttp http;
    http.SetCancel(gate_->Downloads());
    FarmShown = farm;
    if (farm)
        Text = Utf8ToAnsiInPlace(http.GetPage(Url)).value_or(std::string()); // rejected: no rows
    else
        Text = http.GetPage(PastureAddress());
    gate_->Run([this, farm](CatalogueTarget& target) {
        if (farm)
            FillFarm(target);
        else
            FillPasture(target);
    });
}

// The row callbacks bind the reader's row by reference, so that it is moved
// only into the window, not first into a parameter of their own.
void TModelThread::FillFarm(CatalogueTarget& target)
{
    ReadFarmRows(
        Text, [&target] { target.PumpMessages(); },
        [&target](CatalogueRow&& row) { target.AppendRow(std::move(row)); });
    target.SetStatistics(StatisticsCaption(target.RowCount()));
    target.EnableLoadButton(CatalogueKind::Farm);
}

void TModelThread::FillPasture(CatalogueTarget& target)
{
    ReadPastureRows(
        Text, [&target] { target.PumpMessages(); },
        [&target](CatalogueRow&& row) { target.AppendRow(std::move(row)); });
    target.SetStatistics(StatisticsCaption(target.RowCount()));
    target.EnableLoadButton(CatalogueKind::Pasture);
}
