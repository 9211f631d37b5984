#pragma once

#include <functional>
#include <mutex>

class CatalogueTarget;
class QObject;

// The synchronous hand-off from a load worker to the user-interface thread.
// Shared by the target and its workers; the target closes it when it goes.
class HandOffGate final
{
public:
    HandOffGate(QObject& context, CatalogueTarget& target);

    HandOffGate(const HandOffGate&) = delete;
    HandOffGate& operator=(const HandOffGate&) = delete;

    // Queues call(target) on the user-interface thread behind the calls queued
    // before it and blocks until it has returned. Returns true when the call ran
    // to its end; false when the target was already gone, went before the call
    // ran, or the call threw (the error ends there, unshown).
    // Never call it on the user-interface thread.
    bool Run(std::function<void(CatalogueTarget&)> call);

    // User-interface thread only, before the context object is destroyed.
    void Close();

private:
    std::mutex mutex_;
    QObject* context_;
    CatalogueTarget* target_;
};
