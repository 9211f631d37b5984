#pragma once

#include <mutex>

class FetchRegistration;

// Ends the fetches of the fetchers that share it, from any thread: each
// GetPage in progress returns "" promptly, its reason Cancelled. A cancelled
// token stays cancelled, so a fetch that begins afterwards ends at once too.
// Fetchers with another token, or none, are not affected. Whoever decides that
// some downloads are no longer wanted holds one (the load hand-off, which
// cancels its loads' fetches when its window goes) and hands it to the
// fetchers it makes.
class FetchCancel final
{
public:
    FetchCancel() = default;
    FetchCancel(const FetchCancel&) = delete;
    FetchCancel& operator=(const FetchCancel&) = delete;

    void Cancel() noexcept;
    bool Cancelled() const noexcept;

private:
    friend class FetchRegistration;

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    FetchRegistration* first_ = nullptr; // the fetches in progress
};
