/*
 * Links the fetches under one FetchCancel into a doubly linked list made of the registrations
 * themselves, so joining and leaving allocate nothing. The token's mutex guards both.
 */
#include "FetchRegistration.h"

#include "FetchCancel.h"

#include <boost/asio/io_context.hpp>

FetchRegistration::FetchRegistration(boost::asio::io_context& io, FetchCancel* cancel)
    : io_(io), cancel_(cancel)
{
    if (cancel_ == nullptr)
        return;
    // Linking and reading the flag share one lock, leaving no gap between them.
    const std::lock_guard lock(cancel_->mutex_);
    next_ = cancel_->first_;
    if (next_ != nullptr)
        next_->previous_ = this;
    cancel_->first_ = this;
    // A stopped context makes run() return at once, before any work is done.
    if (cancel_->cancelled_)
        Stop();
}

FetchRegistration::~FetchRegistration()
{
    if (cancel_ == nullptr)
        return;
    // The token must outlive this registration.
    const std::lock_guard lock(cancel_->mutex_);
    if (previous_ != nullptr)
        previous_->next_ = next_;
    else
        cancel_->first_ = next_;
    if (next_ != nullptr)
        next_->previous_ = previous_;
}

void FetchRegistration::Stop() noexcept
{
    io_.stop();
}
