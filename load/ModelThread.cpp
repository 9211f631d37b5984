#include "ModelThread.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "CatalogueReader.h"
#include "CatalogueSteps.h"
#include "CatalogueTarget.h"
#include "FetchCancel.h"
#include "HandOffGate.h"
#include "LocalCatalogue.h"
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
    Start();
}

TModelThread::TModelThread(std::shared_ptr<HandOffGate> gate, std::filesystem::path file,
                           std::optional<CatalogueKind> kind)
    : File(std::move(file)), Kind(kind.value_or(CatalogueKind::Pasture)), kindFromText_(!kind),
      gate_(std::move(gate))
{
    Start();
}

TModelThread::~TModelThread()
{
    --liveCount_;
}

void TModelThread::Start()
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
        if (File.empty())
            Execute();
        else
            ExecuteFile();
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
    HandOffFill();
}

// The file is looked at before the list is emptied: one that cannot be opened
// leaves the list as it was, with the reason in the error box. Its bytes then
// stand where a download's body stands; a read that fails on the way ends as
// a failed download does, with no rows.
void TModelThread::ExecuteFile()
{
    const std::optional<CatalogueKind> button = kindFromText_ ? std::nullopt : std::optional(Kind);
    CatalogueFileReader reader(File);
    if (!reader.Failure().empty()) {
        const std::string message = "Cannot open file \"" + reader.Path() + "\". " + reader.Failure();
        gate_->Run([&](CatalogueTarget& target) { target.ReportUnopenableFile(message, button); });
        return;
    }
    const std::shared_ptr<FetchCancel>& cancel = gate_->Downloads();
    Text = reader.ReadAll([&cancel] { return cancel->Cancelled(); }).value_or(std::string());
    if (kindFromText_)
        Kind = Text.find(kFarmItemStart) != std::string::npos ? CatalogueKind::Farm : CatalogueKind::Pasture;
    bool begun = false;
    gate_->Run([&](CatalogueTarget& target) { begun = target.BeginFileFill(Kind, kindFromText_); });
    if (!begun)
        return;
    FarmShown = Kind == CatalogueKind::Farm;
    Text = PrepareCatalogueText(Kind, std::move(Text)).value_or(std::string());
    HandOffFill();
}

void TModelThread::HandOffFill()
{
    if (Kind == CatalogueKind::Farm)
        gate_->Run([this](CatalogueTarget& target) { FillFarm(target); });
    else
        gate_->Run([this](CatalogueTarget& target) { FillPasture(target); });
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
