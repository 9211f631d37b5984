#pragma once

#include "FetchCancel.h"
#include "FetchFailure.h"
#include "HttpLimits.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

class CookieStore;

// The program's only network client: one HTTP GET of an address, redirects
// followed, giving the body's bytes or "" on any failure. A fetcher belongs to
// the thread that made it; the load worker makes one per load and drops it
// afterwards. Unless a cookie store is handed in, the fetcher keeps one of its
// own, which lives and dies with it.
class TMyHttp final
{
public:
    explicit TMyHttp(CookieStore* cookies = nullptr);
    TMyHttp(CookieStore* cookies, const HttpLimits& limits);
    ~TMyHttp();
    TMyHttp(const TMyHttp&) = delete;
    TMyHttp& operator=(const TMyHttp&) = delete;

    // Body bytes of the final answer, or "" on any failure. Blocks until the
    // fetch has ended; never throws.
    std::string GetPage(std::string_view address) noexcept;

    // Why the last GetPage of this fetcher gave "": failure None after a
    // success or before the first fetch.
    const FetchError& LastError() const noexcept { return lastError_; }

    // The token whose Cancel ends this fetcher's fetches (see FetchCancel);
    // none by default. Set it before GetPage, on the fetcher's thread.
    void SetCancel(std::shared_ptr<FetchCancel> cancel) noexcept { cancel_ = std::move(cancel); }

    // The limits that fetchers made with the one-argument constructor take.
    static HttpLimits DefaultLimits();
    static void SetDefaultLimits(const HttpLimits& limits);

private:
    std::unique_ptr<CookieStore> ownCookies_;
    CookieStore* cookies_;
    HttpLimits limits_;
    std::shared_ptr<FetchCancel> cancel_;
    FetchError lastError_;
};
