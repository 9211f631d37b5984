/*
 * Splits an absolute address into scheme, host, port and target, and works out where a redirect
 * leads. Parse does the full split; Follow hands it values that name a host and otherwise swaps
 * just the target in a copy of this address. Both refuse line breaks and NUL before anything else,
 * and both leave a target that starts with '/', which Follow relies on in turn.
 */
#include "HttpAddress.h"

#include "AsciiCase.h"

#include <algorithm>

namespace {

bool HasLineBreakOrNul(std::string_view text)
{
    // The length 3 is given because a plain literal would end at its NUL and leave that byte out
    // of the search.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view CutFragment(std::string_view text)
{
    return text.substr(0, text.find('#'));
}

std::optional<std::uint16_t> ParsePort(std::string_view digits)
{
    // Also reached by "host:" with nothing after the colon.
    if (digits.empty())
        return 80;
    // Five digits make at most 99999, so value cannot overflow; the range check below then refuses
    // 65536 and up.
    if (digits.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// "scheme://" where the part before "://" could only be a scheme; a relative
// location such as "/go?to=http://x" is no absolute address.
bool StartsWithScheme(std::string_view location)
{
    const auto mark = location.find("://");
    return mark != std::string_view::npos &&
           location.substr(0, mark).find_first_of("/?#") == std::string_view::npos;
}

} // namespace

std::optional<HttpAddress> HttpAddress::Parse(std::string_view address)
{
    if (HasLineBreakOrNul(address))
        return std::nullopt;
    const auto mark = address.find("://");
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;

    HttpAddress result;
    result.scheme = std::string(address.substr(0, mark));
    const std::string_view rest = CutFragment(address.substr(mark + 3));

    const auto authorityEnd = std::min(rest.find_first_of("/?"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    // A user name and password are never sent, so they are simply dropped.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    // Colons inside the brackets belong to the IPv6 address, so the port is looked for after ']'
    // only.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty() || host == "[]")
        return std::nullopt;
    const auto portNumber = ParsePort(port);
    if (!portNumber)
        return std::nullopt;

    result.host = std::string(host);
    result.port = *portNumber;
    const std::string_view target = rest.substr(authorityEnd);
    // Built by appending: GCC 12 at -O3 reports a false overlap (-Wrestrict)
    // when a short literal is copied into a string here.
    if (target.empty() || target.front() == '?')
        result.target.push_back('/');
    result.target += target;
    return result;
}

std::optional<HttpAddress> HttpAddress::Follow(std::string_view location) const
{
    if (HasLineBreakOrNul(location))
        return std::nullopt;
    if (StartsWithScheme(location))
        return Parse(location);
    location = CutFragment(location);
    // A value that was only a fragment is empty by now and fails.
    if (location.empty())
        return std::nullopt;
    // "//host/path" names a new host but keeps this scheme.
    if (location.starts_with("//"))
        return Parse(scheme + ":" + std::string(location));

    HttpAddress next = *this;
    if (location.front() == '/') {
        next.target = std::string(location);
    } else if (location.front() == '?') {
        // From "/a/b?q=1", "?p=2" leads to "/a/b?p=2": the path stays and the query is replaced.
        next.target = std::string(Path()).append(location);
    } else {
        const std::string_view path = Path();
        // The last path segment is replaced: from "/a/b?q=1", "c" leads to "/a/c". Path() leaves
        // out the query, so a slash in there cannot be taken for the last one.
        next.target = std::string(path.substr(0, path.rfind('/') + 1)).append(location);
    }
    return next;
}

bool HttpAddress::IsHttp() const
{
    return AsciiEqualsNoCase(scheme, "http");
}

std::string HttpAddress::HostField() const
{
    return port == 80 ? host : host + ":" + std::to_string(port);
}

std::string HttpAddress::HostToResolve() const
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

// A view into target, valid only while this address lives and target is unchanged.
std::string_view HttpAddress::Path() const
{
    const std::string_view view = target;
    return view.substr(0, view.find('?'));
}
