#include "MyHttp.h"

#include "CookieStore.h"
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
            lastError_ = {FetchFailure::BadAddress, parsed ? "not an http address" : "bad address"};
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
            lastError_ = {FetchFailure::Cancelled, "cancelled"};
        return {};
    } catch (const std::bad_alloc&) {
        Failed("out of memory");
    } catch (...) {
        Failed("internal error");
    }
    return {};
}

void TMyHttp::Failed(const char* text) noexcept
{
    lastError_.failure = FetchFailure::Other;
    // Short enough for any string's own storage: assigning allocates nothing.
    lastError_.text.clear();
    lastError_.text.append(text);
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
