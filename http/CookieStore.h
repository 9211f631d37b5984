#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The cookies one fetcher has been given, sent back on its later requests.
// Simple rules: a cookie belongs to the host that set it, or to the domain it
// names when that domain covers the host; it is sent for its path and the paths
// below it. Expiry dates are not kept (a fetch lasts seconds), but Max-Age 0 or
// less removes a cookie. Secure cookies are kept and never sent, as this client
// speaks plain HTTP only. "Set-Cookie2" attribute values may be quoted, and its
// Port attribute limits a cookie to the ports it lists.
//
// A server decides how many cookies it sends, and how long the path and host
// they are stored under grow (a relative redirect lengthens the path each time),
// so the store holds no more than browsers promise to hold: a larger cookie is
// ignored, and a new cookie beyond a domain's share or the whole store's drops
// the oldest one of its domain, or of the store, to make room. A real server
// stays far below these.
class CookieStore final
{
public:
    // The "Set-Cookie" text of one cookie, and what is kept of it: name, value,
    // path and domain together.
    static constexpr std::size_t kMaxCookieBytes = 4096;
    // A longer Path, or a longer default path, makes a cookie ignored.
    static constexpr std::size_t kMaxPathBytes = 1024;
    // Per domain: the host, or the domain named by a cookie's Domain attribute.
    static constexpr std::size_t kMaxPerDomain = 50;
    static constexpr std::size_t kMaxCookies = 3000;
    // The most one header field can carry: a "Cookie" value never exceeds it.
    static constexpr std::size_t kMaxHeaderBytes = 65'533;
    // A Set-Cookie2 line looks at its stop condition after this many cookies.
    static constexpr std::size_t kCookiesBetweenChecks = 256;

    // Where the cookies of one answer come from: its host, port and request
    // path, worked out once and shared by all of them.
    class Origin final
    {
    public:
        Origin(std::string_view host, std::string_view requestPath, std::uint16_t port = 80);

    private:
        friend class CookieStore;
        std::string host_; // lower case
        std::string defaultPath_;
        bool defaultPathTooLong_ = false;
        std::uint16_t port_;
    };

    // One "Set-Cookie" value from an answer of `host` to a request for `requestPath`.
    void Store(std::string_view setCookie, const Origin& origin);
    void Store(std::string_view setCookie, std::string_view host, std::string_view requestPath);
    // One "Set-Cookie2" value: a comma-separated list of cookies. A long list
    // asks `goOn` every kCookiesBetweenChecks cookies whether to carry on;
    // false when it said no, the rest of the list then left unread.
    bool Store2(std::string_view setCookie2, const Origin& origin, const std::function<bool()>& goOn = {});
    void Store2(std::string_view setCookie2, std::string_view host, std::string_view requestPath);

    // The "Cookie" value for a request to `host`, `path` and `port`; empty when
    // no cookie matches. At most kMaxHeaderBytes: when the matching cookies
    // would make it longer, those with the longest paths and, among equal
    // paths, the newest are sent, and the rest left out.
    std::string HeaderFor(std::string_view host, std::string_view path, std::uint16_t port = 80) const;

    bool Empty() const { return cookies_.empty(); }
    std::size_t Size() const { return cookies_.size(); }
    // What the store holds: the largest cookie (name, value, path and domain)
    // and the most cookies of one domain.
    std::size_t LargestCookieBytes() const;
    std::size_t LargestDomainShare() const;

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
        std::vector<std::uint16_t> ports; // empty: any port
        bool hostOnly = true;
        bool secure = false;
        std::uint64_t order = 0; // when it was first set: older cookies go first among equal paths
    };

    using Cookies = std::map<Key, Cookie>;
    using Ages = std::map<std::uint64_t, Cookies::iterator>;

    // `version2`: a Set-Cookie2 cookie, whose attribute values may be quoted
    // and which may carry a Port list.
    void StoreOne(std::string_view setCookie, const Origin& origin, bool version2);
    void Insert(Key key, Cookie cookie);
    void Erase(Cookies::iterator held);

    Cookies cookies_;
    // The same cookies by age, oldest first: the whole store's and each domain's.
    Ages byAge_;
    std::unordered_map<std::string, Ages> byDomain_;
    std::uint64_t nextOrder_ = 0;
};
