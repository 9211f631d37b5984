#include "HandOffGate.h"

#include <future>
#include <memory>
#include <utility>

#include <QMetaObject>
#include <QObject>

#include "CatalogueTarget.h"
#include "FetchCancel.h"

namespace {

// Travels with the queued call. Whether the call runs or is dropped unrun
// (its context destroyed), destroying it releases the waiting worker.
struct Completion
{
    std::promise<bool> done;
    bool ran = false;

    ~Completion() { done.set_value(ran); }
};

} // namespace

HandOffGate::HandOffGate(QObject& context, CatalogueTarget& target)
    : downloads_(std::make_shared<FetchCancel>()), context_(&context), target_(&target)
{}

bool HandOffGate::Run(std::function<void(CatalogueTarget&)> call)
{
    std::future<bool> finished;
    {
        auto completion = std::make_shared<Completion>();
        finished = completion->done.get_future();

        // Posting under the lock: Close() cannot slip in between the check and
        // the post, so the context is alive when the call is queued on it.
        const std::lock_guard lock(mutex_);
        if (target_ == nullptr)
            return false;
        QMetaObject::invokeMethod(
            context_,
            [this, call = std::move(call), completion]() {
                CatalogueTarget* target = nullptr;
                {
                    // Taking the lock also orders what the worker wrote before
                    // posting (its Text) before what the call reads, in a way
                    // that tools which cannot see into Qt's queue understand.
                    const std::lock_guard lock(mutex_);
                    target = target_;
                }
                if (target == nullptr)
                    return;
                try {
                    call(*target);
                    completion->ran = true;
                } catch (...) {
                }
            },
            Qt::QueuedConnection);
    }
    return finished.get();
}

void HandOffGate::Close()
{
    {
        const std::lock_guard lock(mutex_);
        target_ = nullptr;
        context_ = nullptr;
    }
    downloads_->Cancel();
}
