#include "CookieStore.h"

#include "AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsIpLiteral(std::string_view host)
{
    return host.find(':') != std::string_view::npos ||
           host.find_first_not_of("0123456789.") == std::string_view::npos;
}

// `host` lies in `domain`: the same name, or a name below it. IP addresses only
// match themselves.
bool DomainMatches(std::string_view host, std::string_view domain)
{
    if (host == domain)
        return true;
    return !IsIpLiteral(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    if (!requestPath.starts_with(cookiePath))
        return false;
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           requestPath[cookiePath.size()] == '/';
}

std::string DefaultPath(std::string_view requestPath)
{
    const auto last = requestPath.rfind('/');
    if (!requestPath.starts_with('/') || last == 0)
        return "/";
    return std::string(requestPath.substr(0, last));
}

} // namespace

void CookieStore::Store(std::string_view setCookie, std::string_view host, std::string_view requestPath)
{
    StoreOne(setCookie, AsciiLowered(host), DefaultPath(requestPath));
}

void CookieStore::StoreOne(std::string_view setCookie, std::string_view host, std::string_view defaultPath)
{
    if (setCookie.size() > kMaxCookieBytes)
        return;
    const auto firstEnd = std::min(setCookie.find(';'), setCookie.size());
    const std::string_view pair = setCookie.substr(0, firstEnd);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos)
        return;

    Key key;
    Cookie cookie;
    key.name = std::string(Trim(pair.substr(0, equals)));
    cookie.value = std::string(Trim(pair.substr(equals + 1)));
    if (key.name.empty())
        return;
    key.domain = std::string(host);
    key.path = std::string(defaultPath);
    bool expired = false;

    std::string_view attributes = setCookie.substr(firstEnd);
    while (!attributes.empty()) {
        attributes.remove_prefix(1); // the ';'
        const auto end = std::min(attributes.find(';'), attributes.size());
        const std::string_view attribute = attributes.substr(0, end);
        attributes.remove_prefix(end);

        const auto eq = attribute.find('=');
        const std::string_view attributeName = Trim(attribute.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
        if (AsciiEqualsNoCase(attributeName, "domain")) {
            std::string_view domain = value;
            if (domain.starts_with('.'))
                domain.remove_prefix(1);
            if (domain.empty())
                continue;
            const std::string lowered = AsciiLowered(domain);
            // A server may widen a cookie to a domain it lies in, never to another one.
            if (!DomainMatches(key.domain, lowered))
                return;
            key.domain = lowered;
            cookie.hostOnly = false;
        } else if (AsciiEqualsNoCase(attributeName, "path")) {
            if (value.starts_with('/'))
                key.path = std::string(value);
        } else if (AsciiEqualsNoCase(attributeName, "max-age")) {
            long long seconds = 0;
            const auto [parsedEnd, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error == std::errc{} && parsedEnd == value.data() + value.size() && !value.empty())
                expired = seconds <= 0;
            else if (error == std::errc::result_out_of_range)
                expired = value.starts_with('-');
        } else if (AsciiEqualsNoCase(attributeName, "secure")) {
            cookie.secure = true;
        }
    }

    const auto same = cookies_.find(key);
    if (expired) {
        if (same != cookies_.end())
            Erase(same);
        return;
    }
    if (same != cookies_.end()) {
        // A new value keeps the cookie's age.
        cookie.order = same->second.order;
        same->second = std::move(cookie);
        return;
    }
    Insert(std::move(key), std::move(cookie));
}

void CookieStore::Insert(Key key, Cookie cookie)
{
    if (const auto domain = byDomain_.find(key.domain);
        domain != byDomain_.end() && domain->second.size() >= kMaxPerDomain)
        Erase(domain->second.begin()->second);
    else if (cookies_.size() >= kMaxCookies)
        Erase(byAge_.begin()->second);

    cookie.order = nextOrder_++;
    const auto held = cookies_.emplace(std::move(key), std::move(cookie)).first;
    byDomain_[held->first.domain].emplace(held->second.order, held);
    byAge_.emplace(held->second.order, held);
}

void CookieStore::Erase(Cookies::iterator held)
{
    const std::uint64_t order = held->second.order;
    byAge_.erase(order);
    if (const auto domain = byDomain_.find(held->first.domain); domain != byDomain_.end()) {
        domain->second.erase(order);
        if (domain->second.empty())
            byDomain_.erase(domain);
    }
    cookies_.erase(held);
}

void CookieStore::Store2(std::string_view setCookie2, std::string_view host, std::string_view requestPath)
{
    const std::string lowered = AsciiLowered(host);
    const std::string defaultPath = DefaultPath(requestPath);
    // Commas inside quoted values do not separate cookies.
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= setCookie2.size(); ++i) {
        if (i < setCookie2.size() && setCookie2[i] == '"')
            quoted = !quoted;
        if (i == setCookie2.size() || (setCookie2[i] == ',' && !quoted)) {
            StoreOne(setCookie2.substr(start, i - start), lowered, defaultPath);
            start = i + 1;
        }
    }
}

std::string CookieStore::HeaderFor(std::string_view host, std::string_view path) const
{
    const std::string lowered = AsciiLowered(host);
    std::vector<Cookies::const_iterator> matching;
    for (auto held = cookies_.begin(); held != cookies_.end(); ++held) {
        const auto& [key, cookie] = *held;
        if (cookie.secure || !PathMatches(path, key.path))
            continue;
        if (cookie.hostOnly ? lowered == key.domain : DomainMatches(lowered, key.domain))
            matching.push_back(held);
    }
    // Longer paths first, as browsers do, so the most specific cookie wins on the server.
    std::sort(matching.begin(), matching.end(), [](Cookies::const_iterator a, Cookies::const_iterator b) {
        return a->first.path.size() != b->first.path.size() ? a->first.path.size() > b->first.path.size()
                                                            : a->second.order < b->second.order;
    });

    std::string header;
    for (const auto held : matching) {
        if (!header.empty())
            header += "; ";
        header.append(held->first.name).append("=").append(held->second.value);
    }
    return header;
}
