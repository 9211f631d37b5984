#include "FetchRegistration.h"

#include <boost/asio/io_context.hpp>

#include <mutex>

namespace {

// Constant-initialised, and trivially destructible where the platform allows,
// so that a fetch abandoned at program exit never meets a destroyed registry.
std::mutex registryMutex;
constinit std::uint64_t generation = 0;
constinit FetchRegistration* first = nullptr;

} // namespace

std::uint64_t FetchRegistration::CurrentGeneration()
{
    const std::lock_guard lock(registryMutex);
    return generation;
}

void FetchRegistration::CancelAll()
{
    const std::lock_guard lock(registryMutex);
    ++generation;
    for (FetchRegistration* entry = first; entry != nullptr; entry = entry->next_)
        entry->io_.stop();
}

FetchRegistration::FetchRegistration(boost::asio::io_context& io, std::uint64_t generationAtStart) : io_(io)
{
    const std::lock_guard lock(registryMutex);
    next_ = first;
    if (first != nullptr)
        first->previous_ = this;
    first = this;
    // A stopped context makes run() return at once, before any work is done.
    if (generation != generationAtStart)
        io_.stop();
}

FetchRegistration::~FetchRegistration()
{
    const std::lock_guard lock(registryMutex);
    if (previous_ != nullptr)
        previous_->next_ = next_;
    else
        first = next_;
    if (next_ != nullptr)
        next_->previous_ = previous_;
}
