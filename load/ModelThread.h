#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QThread>

#include "CatalogueRow.h"

class CatalogueTarget;
class HandOffGate;

// One catalogue load: fetches the catalogue, or reads it from a file of this
// machine, on a thread of its own, then hands the text to the matching
// reader, which fills the target on the user-interface thread while this
// thread waits.
//
// Runs from its construction and deletes itself (on the thread that created
// it) once its run has ended: whoever creates one keeps no pointer to it. It
// has no parent, so nothing deletes it while it still runs, and it never
// reaches its target after the target is gone.
class TModelThread final : public QThread
{
public:
    // A download: of `url` for a farm load, of PastureAddress() for a pasture
    // load. Throws std::runtime_error when the system cannot create the thread.
    TModelThread(std::shared_ptr<HandOffGate> gate, std::string url, CatalogueKind kind);
    // A catalogue file: of the kind given (the address box names a farm
    // catalogue), or of the kind its text shows (a dropped file).
    TModelThread(std::shared_ptr<HandOffGate> gate, std::filesystem::path file,
                 std::optional<CatalogueKind> kind);
    ~TModelThread() override;

    const std::string Url;            // farm downloads only
    const std::filesystem::path File; // file loads only
    std::string Text;                 // written before the hand-off, read by the reader during it
    // Given at creation, but for a dropped file once its text has been read.
    CatalogueKind Kind;

    // The readers; user-interface thread, inside the hand-off.
    void FillFarm(CatalogueTarget& target);
    void FillPasture(CatalogueTarget& target);

    // The fixed pasture catalogue address (compiled in). Tests point it at a
    // loopback server before starting loads.
    static std::string PastureAddress();
    static void SetPastureAddress(std::string address);

    // Workers constructed and not yet deleted.
    static int LiveCount() { return liveCount_.load(); }

protected:
    void run() override;

private:
    void Start();
    void Execute();
    void ExecuteFile();
    void HandOffFill();
    void Fill(CatalogueTarget& target, CatalogueKind kind);

    const bool kindFromText_ = false;
    std::shared_ptr<HandOffGate> gate_;
    static inline std::atomic<int> liveCount_{0};
};
