/*
 * Sets the flag and stops each listed fetch under one lock, the same that guards reading the flag.
 */
#include "FetchCancel.h"

#include "FetchRegistration.h"

void FetchCancel::Cancel() noexcept
{
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (FetchRegistration* entry = first_; entry != nullptr; entry = entry->next_)
        entry->Stop();
}

bool FetchCancel::Cancelled() const noexcept
{
    const std::lock_guard lock(mutex_);
    return cancelled_;
}
