#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

// The cookies one fetcher has been given, sent back on its later requests.
// Simple rules: a cookie belongs to the host that set it, or to the domain it
// names when that domain covers the host; it is sent for its path and the paths
// below it. Expiry dates are not kept (a fetch lasts seconds), but Max-Age 0 or
// less removes a cookie. Secure cookies are kept and never sent, as this client
// speaks plain HTTP only.
//
// A server decides how many cookies it sends, so the store holds no more than
// browsers promise to hold: a larger cookie is ignored, and a new cookie beyond
// a domain's share or the whole store's drops the oldest one of its domain, or
// of the store, to make room. A real server stays far below these.
class CookieStore final
{
public:
    // Name, value and attributes together, as they arrive.
    static constexpr std::size_t kMaxCookieBytes = 4096;
    // Per domain: the host, or the domain named by a cookie's Domain attribute.
    static constexpr std::size_t kMaxPerDomain = 50;
    static constexpr std::size_t kMaxCookies = 3000;

    // One "Set-Cookie" value from an answer of `host` to a request for `requestPath`.
    void Store(std::string_view setCookie, std::string_view host, std::string_view requestPath);
    // One "Set-Cookie2" value: a comma-separated list of cookies.
    void Store2(std::string_view setCookie2, std::string_view host, std::string_view requestPath);

    // The "Cookie" value for a request to `host` and `path`; empty when no cookie matches.
    std::string HeaderFor(std::string_view host, std::string_view path) const;

    bool Empty() const { return cookies_.empty(); }
    std::size_t Size() const { return cookies_.size(); }

private:
    // What makes a cookie the same as another: a later one with the same key replaces it.
    struct Key
    {
        std::string name;
        std::string domain; // lower case
        std::string path;

        auto operator<=>(const Key&) const = default;
    };

    struct Cookie
    {
        std::string value;
        bool hostOnly = true;
        bool secure = false;
        std::uint64_t order = 0; // when it was first set: older cookies go first among equal paths
    };

    using Cookies = std::map<Key, Cookie>;
    using Ages = std::map<std::uint64_t, Cookies::iterator>;

    // One cookie from `host` (lower case), with `defaultPath` where it names none.
    void StoreOne(std::string_view setCookie, std::string_view host, std::string_view defaultPath);
    void Insert(Key key, Cookie cookie);
    void Erase(Cookies::iterator held);

    Cookies cookies_;
    // The same cookies by age, oldest first: the whole store's and each domain's.
    Ages byAge_;
    std::unordered_map<std::string, Ages> byDomain_;
    std::uint64_t nextOrder_ = 0;
};
