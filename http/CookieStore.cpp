#include "CookieStore.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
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
    const auto firstEnd = std::min(setCookie.find(';'), setCookie.size());
    const std::string_view pair = setCookie.substr(0, firstEnd);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos)
        return;

    Cookie cookie;
    cookie.name = std::string(Trim(pair.substr(0, equals)));
    cookie.value = std::string(Trim(pair.substr(equals + 1)));
    if (cookie.name.empty())
        return;
    cookie.domain = Lower(host);
    cookie.path = DefaultPath(requestPath);
    bool expired = false;

    std::string_view attributes = setCookie.substr(firstEnd);
    while (!attributes.empty()) {
        attributes.remove_prefix(1); // the ';'
        const auto end = std::min(attributes.find(';'), attributes.size());
        const std::string_view attribute = attributes.substr(0, end);
        attributes.remove_prefix(end);

        const auto eq = attribute.find('=');
        const std::string_view key = Trim(attribute.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
        if (EqualsNoCase(key, "domain")) {
            std::string_view domain = value;
            if (domain.starts_with('.'))
                domain.remove_prefix(1);
            if (domain.empty())
                continue;
            const std::string lowered = Lower(domain);
            // A server may widen a cookie to a domain it lies in, never to another one.
            if (!DomainMatches(cookie.domain, lowered))
                return;
            cookie.domain = lowered;
            cookie.hostOnly = false;
        } else if (EqualsNoCase(key, "path")) {
            if (value.starts_with('/'))
                cookie.path = std::string(value);
        } else if (EqualsNoCase(key, "max-age")) {
            long long seconds = 0;
            const auto [parsedEnd, error] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (error == std::errc{} && parsedEnd == value.data() + value.size() && !value.empty())
                expired = seconds <= 0;
            else if (error == std::errc::result_out_of_range)
                expired = value.starts_with('-');
        } else if (EqualsNoCase(key, "secure")) {
            cookie.secure = true;
        }
    }

    const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& held) {
        return held.name == cookie.name && held.domain == cookie.domain && held.path == cookie.path;
    });
    if (expired) {
        if (same != cookies_.end())
            cookies_.erase(same);
        return;
    }
    if (same != cookies_.end()) {
        cookie.order = same->order;
        *same = std::move(cookie);
    } else {
        cookie.order = nextOrder_++;
        cookies_.push_back(std::move(cookie));
    }
}

void CookieStore::Store2(std::string_view setCookie2, std::string_view host, std::string_view requestPath)
{
    // Commas inside quoted values do not separate cookies.
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= setCookie2.size(); ++i) {
        if (i < setCookie2.size() && setCookie2[i] == '"')
            quoted = !quoted;
        if (i == setCookie2.size() || (setCookie2[i] == ',' && !quoted)) {
            Store(setCookie2.substr(start, i - start), host, requestPath);
            start = i + 1;
        }
    }
}

std::string CookieStore::HeaderFor(std::string_view host, std::string_view path) const
{
    const std::string lowered = Lower(host);
    std::vector<const Cookie*> matching;
    for (const Cookie& cookie : cookies_) {
        if (cookie.secure || !PathMatches(path, cookie.path))
            continue;
        if (cookie.hostOnly ? lowered == cookie.domain : DomainMatches(lowered, cookie.domain))
            matching.push_back(&cookie);
    }
    // Longer paths first, as browsers do, so the most specific cookie wins on the server.
    std::sort(matching.begin(), matching.end(), [](const Cookie* a, const Cookie* b) {
        return a->path.size() != b->path.size() ? a->path.size() > b->path.size() : a->order < b->order;
    });

    std::string header;
    for (const Cookie* cookie : matching) {
        if (!header.empty())
            header += "; ";
        header.append(cookie->name).append("=").append(cookie->value);
    }
    return header;
}
