#pragma once

#include <functional>
#include <memory>
#include <mutex>

class CatalogueTarget;
class FetchCancel;
class QObject;

// The synchronous hand-off from a load worker to the user-interface thread.
// Shared by the target and its workers; the target closes it when it goes.
// It also carries the cancel token of its loads' downloads: nothing waits
// for a download once its target is gone, so closing ends them too.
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

    // The token the workers hand to their fetchers; cancelled by Close.
    const std::shared_ptr<FetchCancel>& Downloads() const { return downloads_; }

    // User-interface thread only, before the context object is destroyed.
    // Drops the target and cancels the downloads of the loads through it
    // (and only those): each ends at once and its worker finds the gate closed.
    void Close();

private:
    const std::shared_ptr<FetchCancel> downloads_;
    std::mutex mutex_;
    QObject* context_;
    CatalogueTarget* target_;
};
