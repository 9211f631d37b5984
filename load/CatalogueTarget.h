#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "CatalogueRow.h"

class QObject;
class HandOffGate;

// What a load fills: the list, the statistics caption and the load buttons.
// The window implements it; every call arrives on the user-interface thread.
//
// Load workers reach the target only through its HandOffGate. The gate closes
// when the target is destroyed, and the queued calls still waiting for it are
// dropped then (which releases their workers), so a worker that outlives the
// window never touches it. Closing the gate also cancels the downloads of the
// loads started for this target, and no others: nothing waits for them once
// the target is gone.
class CatalogueTarget
{
public:
    CatalogueTarget();
    virtual ~CatalogueTarget();

    CatalogueTarget(const CatalogueTarget&) = delete;
    CatalogueTarget& operator=(const CatalogueTarget&) = delete;

    // Processes every pending event of the user-interface thread, never waiting.
    virtual void PumpMessages() = 0;
    virtual void AppendRow(CatalogueRow row) = 0;
    virtual std::size_t RowCount() const = 0;
    // The caption is code page 936 text.
    virtual void SetStatistics(const std::string& caption) = 0;
    virtual void EnableLoadButton(CatalogueKind kind) = 0;

    // A catalogue file's load, once its bytes are read: the load command's
    // steps from the list's emptying on. A file typed into the address box
    // holds its button since the click; a dropped file's load claims the
    // button of its kind here, and is refused (false, nothing changed) while
    // a load of that kind is under way, as a click on it would be.
    virtual bool BeginFileFill(CatalogueKind kind, bool claimButton) = 0;
    // A catalogue file that cannot be opened: `message` (UTF-8) for the
    // standard error box, the list kept as it was, and the button of a typed
    // file's load (`button`) enabled again.
    virtual void ReportUnopenableFile(const std::string& message, std::optional<CatalogueKind> button) = 0;

    const std::shared_ptr<HandOffGate>& Gate() const { return gate_; }

protected:
    // Derived classes may close early in their destructor, before their own
    // members go; closing twice is harmless.
    void CloseHandOff();

private:
    std::unique_ptr<QObject> context_;
    std::shared_ptr<HandOffGate> gate_;
};
