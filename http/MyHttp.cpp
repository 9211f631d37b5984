#include "MyHttp.h"

#include "CookieStore.h"
#include "FetchReasons.h"
#include "FetchRegistration.h"
#include "HttpAddress.h"
#include "PageFetch.h"

#include <boost/asio/io_context.hpp>

#include <mutex>
#include <new>
#include <thread>

namespace {

std::mutex defaultLimitsMutex;
constinit HttpLimits defaultLimits;

// A context whose resolver is still inside the system's lookup would block in
// its destructor until the lookup returns; let a thread of its own wait for that.
void DestroyLater(std::shared_ptr<boost::asio::io_context> io) noexcept
{
    try {
        std::thread([held = std::move(io)]() mutable { held.reset(); }).detach();
    } catch (...) {
        // No thread to spare: the context then ends here, later than it should.
    }
}

// The texts of "out of memory" and "internal error" fit any string's own
// storage: writing them allocates nothing, so they can be written when
// allocating is what failed.
void Failed(FetchError& error, FetchReason reason)
{
    const auto [failure, text] = Describe(reason);
    error.failure = failure;
    error.text.clear();
    error.text.append(text);
}

} // namespace

TMyHttp::TMyHttp(CookieStore* cookies) : TMyHttp(cookies, DefaultLimits()) {}

TMyHttp::TMyHttp(CookieStore* cookies, const HttpLimits& limits)
    : ownCookies_(cookies == nullptr ? std::make_unique<CookieStore>() : nullptr),
      cookies_(cookies == nullptr ? ownCookies_.get() : cookies), limits_(limits)
{}

TMyHttp::~TMyHttp() = default;

std::string TMyHttp::GetPage(std::string_view address) noexcept
{
    lastError_ = {};
    try {
        const auto parsed = HttpAddress::Parse(address);
        if (!parsed || !parsed->IsHttp()) {
            Failed(lastError_, parsed ? FetchReason::NotHttp : FetchReason::BadAddress);
            return {};
        }

        auto io = std::make_shared<boost::asio::io_context>(1);
        std::optional<std::string> body;
        bool stillResolving = false;
        {
            const FetchRegistration registration(*io, cancel_.get());
            PageFetch fetch(*io, *cookies_, limits_);
            body = fetch.Run(*parsed);
            lastError_ = fetch.Error();
            stillResolving = fetch.Resolving();
        }
        if (stillResolving)
            DestroyLater(std::move(io));
        if (body)
            return std::move(*body);
        // Stopped before it came to an end of its own.
        if (lastError_.failure == FetchFailure::None)
            Failed(lastError_, FetchReason::Cancelled);
        return {};
    } catch (const std::bad_alloc&) {
        Failed(lastError_, FetchReason::OutOfMemory);
    } catch (...) {
        Failed(lastError_, FetchReason::InternalError);
    }
    return {};
}

HttpLimits TMyHttp::DefaultLimits()
{
    const std::lock_guard lock(defaultLimitsMutex);
    return defaultLimits;
}

void TMyHttp::SetDefaultLimits(const HttpLimits& limits)
{
    const std::lock_guard lock(defaultLimitsMutex);
    defaultLimits = limits;
}
