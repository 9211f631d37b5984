#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The cookies one fetcher has been given, sent back on its later requests.
// Simple rules: a cookie belongs to the host that set it, or to the domain it
// names when that domain covers the host; it is sent for its path and the paths
// below it. Expiry dates are not kept (a fetch lasts seconds), but Max-Age 0 or
// less removes a cookie. Secure cookies are kept and never sent, as this client
// speaks plain HTTP only.
class CookieStore final
{
public:
    // One "Set-Cookie" value from an answer of `host` to a request for `requestPath`.
    void Store(std::string_view setCookie, std::string_view host, std::string_view requestPath);
    // One "Set-Cookie2" value: a comma-separated list of cookies.
    void Store2(std::string_view setCookie2, std::string_view host, std::string_view requestPath);

    // The "Cookie" value for a request to `host` and `path`; empty when no cookie matches.
    std::string HeaderFor(std::string_view host, std::string_view path) const;

    bool Empty() const { return cookies_.empty(); }

private:
    struct Cookie
    {
        std::string name;
        std::string value;
        std::string domain; // lower case
        std::string path;
        bool hostOnly = true;
        bool secure = false;
        std::uint64_t order = 0; // older cookies go first among equal paths
    };

    std::vector<Cookie> cookies_;
    std::uint64_t nextOrder_ = 0;
};
