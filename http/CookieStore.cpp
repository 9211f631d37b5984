/*
 * Turns the cookie lines of answers into stored cookies and builds the "Cookie" value for later
 * requests from them. Store and Store2 both end in StoreOne, which parses one cookie, checks its
 * size, domain and port, and then erases, replaces or inserts it. Three containers describe the
 * same cookies: cookies_ owns them by key, while byAge_ and byDomain_ hold iterators into it,
 * sorted by order number. Insert and Erase change all three together, so code that adds or removes
 * a cookie has to go through them. HeaderFor reads cookies_ alone and changes nothing.
 */
#include "CookieStore.h"

#include "AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    // Empty or all blanks: npos passed on to substr would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Judges by shape alone: a colon means IPv6, nothing but digits and dots means IPv4. "1.2" and an
// empty host therefore count as addresses too.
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
    // The byte before the suffix must be a dot. "badexample.com" (14 bytes) ends with
    // "example.com" (11), but its byte at 14 - 11 - 1 = 2 is 'd', so it does not match. The size
    // test comes first so that this index cannot wrap below zero.
    return !IsIpLiteral(host) && host.size() > domain.size() && host.ends_with(domain) &&
           host[host.size() - domain.size() - 1] == '.';
}

bool PathMatches(std::string_view requestPath, std::string_view cookiePath)
{
    if (!requestPath.starts_with(cookiePath))
        return false;
    // A prefix counts only up to a folder border: "/shop" covers "/shop" and "/shop/a", but not
    // "/shopping", whose byte at 5 is 'p'. Equal lengths are settled first, which keeps that index
    // in range.
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           requestPath[cookiePath.size()] == '/';
}

// The folder of the request path; a view into it, or "/".
std::string_view DefaultPath(std::string_view requestPath)
{
    // "/a/b/c" and "/a/b/" both give "/a/b"; "/a" has its last slash at 0 and gives "/".
    const auto last = requestPath.rfind('/');
    if (!requestPath.starts_with('/') || last == 0)
        return "/";
    return requestPath.substr(0, last);
}

// A quoted-string attribute value without its quotes and escapes; other values
// as they are. An opening quote that is never closed is kept as it stands.
std::string_view Unquoted(std::string_view value, std::string& holder)
{
    // The size test keeps a lone quote from serving as both the opening and the closing one.
    if (value.size() < 2 || !value.starts_with('"') || !value.ends_with('"'))
        return value;
    value = value.substr(1, value.size() - 2);
    if (value.find('\\') == std::string_view::npos)
        return value;
    // The result is a view into holder from here on, so it lasts only until the next call that
    // reuses the same holder.
    holder.clear();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        holder.push_back(value[i]);
    }
    return holder;
}

std::optional<std::uint16_t> PortNumber(std::string_view digits)
{
    unsigned number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Parsing has to reach the last digit, so "80x" is refused, and 0 is no port.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty() || number == 0 ||
        number > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(number);
}

// A Port attribute's list ("80,8080"), or the request's port when it names
// none; nothing when an entry is no port number.
std::optional<std::vector<std::uint16_t>> PortList(std::string_view list, std::uint16_t requestPort)
{
    std::vector<std::uint16_t> ports;
    if (Trim(list).empty()) {
        ports.push_back(requestPort);
        return ports;
    }
    // "80,8080" finds its comma at 2, takes 80, drops three bytes, and then takes 8080 as the last
    // entry. An empty entry, as after the comma in "80,", fails the whole list.
    while (true) {
        const auto comma = std::min(list.find(','), list.size());
        const auto port = PortNumber(Trim(list.substr(0, comma)));
        if (!port)
            return std::nullopt;
        ports.push_back(*port);
        if (comma == list.size())
            return ports;
        list.remove_prefix(comma + 1);
    }
}

bool Contains(const std::vector<std::uint16_t>& ports, std::uint16_t port)
{
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

} // namespace

// The host is lowered once here because domains are later compared byte by byte.
CookieStore::Origin::Origin(std::string_view host, std::string_view requestPath, std::uint16_t port)
    : host_(AsciiLowered(host)), port_(port)
{
    const std::string_view path = DefaultPath(requestPath);
    // Cookies without a Path of their own are ignored then: the long path is
    // not copied at all.
    defaultPathTooLong_ = path.size() > kMaxPathBytes;
    if (!defaultPathTooLong_)
        defaultPath_ = std::string(path);
}

void CookieStore::Store(std::string_view setCookie, const Origin& origin)
{
    StoreOne(setCookie, origin, false);
}

void CookieStore::Store(std::string_view setCookie, std::string_view host, std::string_view requestPath)
{
    Store(setCookie, Origin(host, requestPath));
}

// Reads the name=value pair, then the attributes, then files the result. A refused cookie just
// returns and leaves the store as it was. When Domain, Path or Max-Age comes twice, the later
// usable one counts.
void CookieStore::StoreOne(std::string_view setCookie, const Origin& origin, bool version2)
{
    if (setCookie.size() > kMaxCookieBytes)
        return;
    const auto firstEnd = std::min(setCookie.find(';'), setCookie.size());
    const std::string_view pair = setCookie.substr(0, firstEnd);
    // The first '=' splits, so "a=b=c" is the name "a" with the value "b=c".
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos)
        return;
    const std::string_view name = Trim(pair.substr(0, equals));
    const std::string_view value = Trim(pair.substr(equals + 1));
    if (name.empty())
        return;

    // Only views and small copies of the cookie's own text until it is known
    // to be kept: what the answer's host and path would cost is counted first.
    std::string domain; // empty: the host's own cookie
    std::string_view path;
    bool ownPath = false;
    std::string pathHolder;
    std::string holder;
    std::optional<std::vector<std::uint16_t>> ports;
    bool expired = false;
    bool secure = false;

    // Empty, or starting at a ';'. Each round removes that ';' and the text up to the next one, so
    // this stays true and the loop ends.
    std::string_view attributes = setCookie.substr(firstEnd);
    while (!attributes.empty()) {
        attributes.remove_prefix(1); // the ';'
        const auto end = std::min(attributes.find(';'), attributes.size());
        const std::string_view attribute = attributes.substr(0, end);
        attributes.remove_prefix(end);

        const auto eq = attribute.find('=');
        // Without a '=' eq is npos and substr takes the whole text, which is how a bare "Secure"
        // is read.
        const std::string_view attributeName = Trim(attribute.substr(0, eq));
        std::string_view attributeValue =
            eq == std::string_view::npos ? std::string_view{} : Trim(attribute.substr(eq + 1));
        // Only attribute values lose their quotes; the cookie's own value keeps them and is sent
        // back with them.
        if (version2)
            attributeValue = Unquoted(attributeValue, holder);
        if (AsciiEqualsNoCase(attributeName, "domain")) {
            std::string_view named = attributeValue;
            if (named.starts_with('.'))
                named.remove_prefix(1);
            if (named.empty())
                continue;
            std::string lowered = AsciiLowered(named);
            // A server may widen a cookie to a domain it lies in, never to another one.
            if (!DomainMatches(origin.host_, lowered))
                return;
            // Any Domain attribute makes the cookie a domain cookie, even one naming the host
            // itself: names below it then get the cookie too.
            domain = std::move(lowered);
        } else if (AsciiEqualsNoCase(attributeName, "path")) {
            if (attributeValue.starts_with('/')) {
                pathHolder = std::string(attributeValue);
                ownPath = true;
            }
        } else if (AsciiEqualsNoCase(attributeName, "max-age")) {
            // "0" and "-5" expire the cookie, "60" keeps it, and "60s" is ignored because parsing
            // stops early. A number too large for long long is judged by its sign.
            long long seconds = 0;
            const auto [parsedEnd, error] = std::from_chars(
                attributeValue.data(), attributeValue.data() + attributeValue.size(), seconds);
            if (error == std::errc{} && parsedEnd == attributeValue.data() + attributeValue.size() &&
                !attributeValue.empty())
                expired = seconds <= 0;
            else if (error == std::errc::result_out_of_range)
                expired = attributeValue.starts_with('-');
        } else if (AsciiEqualsNoCase(attributeName, "secure")) {
            secure = true;
        } else if (version2 && AsciiEqualsNoCase(attributeName, "port")) {
            ports = PortList(attributeValue, origin.port_);
            // A cookie for other ports than the one that set it is refused, as
            // one for a foreign domain is.
            if (!ports || !Contains(*ports, origin.port_))
                return;
        }
    }

    if (ownPath) {
        path = pathHolder;
    } else {
        if (origin.defaultPathTooLong_)
            return;
        path = origin.defaultPath_;
    }
    const std::string_view storedDomain = domain.empty() ? std::string_view(origin.host_) : domain;
    // The line's length was checked above, but path and domain may come from the request instead.
    // A name and value of 4000 bytes with a path of 90 and a host of 10 make 4100, over the 4096
    // allowed.
    if (path.size() > kMaxPathBytes ||
        name.size() + value.size() + path.size() + storedDomain.size() > kMaxCookieBytes)
        return;

    // hostOnly is not part of the key, so a host-only cookie and a domain cookie with the same
    // name, domain and path replace each other.
    Key key{std::string(name), std::string(storedDomain), std::string(path)};
    Cookie cookie;
    cookie.value = std::string(value);
    cookie.hostOnly = domain.empty();
    cookie.secure = secure;
    if (ports)
        cookie.ports = std::move(*ports);

    const auto same = cookies_.find(key);
    // Removal needs the same name, domain and path; when nothing matches, nothing happens.
    if (expired) {
        if (same != cookies_.end())
            Erase(same);
        return;
    }
    if (same != cookies_.end()) {
        // A new value keeps the cookie's age.
        cookie.order = same->second.order;
        // Assigned in place: key, order and iterator stay the same, so byAge_ and byDomain_ need
        // no update.
        same->second = std::move(cookie);
        return;
    }
    Insert(std::move(key), std::move(cookie));
}

// The key must not be in cookies_ yet: emplace would keep the old cookie, and the indexes would
// then list it a second time.
void CookieStore::Insert(Key key, Cookie cookie)
{
    // Ages are sorted by order, so begin() is the oldest. A full domain gives up its own oldest
    // cookie, which frees a place in the whole store as well, so one removal is enough.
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
    // Order and domain are read through held, so cookies_ has to be erased last; held is invalid
    // afterwards.
    const std::uint64_t order = held->second.order;
    byAge_.erase(order);
    // A domain's entry goes with its last cookie, so byDomain_ does not grow with each host ever
    // seen.
    if (const auto domain = byDomain_.find(held->first.domain); domain != byDomain_.end()) {
        domain->second.erase(order);
        if (domain->second.empty())
            byDomain_.erase(domain);
    }
    cookies_.erase(held);
}

bool CookieStore::Store2(std::string_view setCookie2, const Origin& origin, const std::function<bool()>& goOn)
{
    // Commas inside quoted values do not separate cookies; within quotes a
    // backslash makes the next byte, a quote too, part of the value, as
    // Unquoted reads it.
    bool quoted = false;
    std::size_t start = 0;
    std::size_t sinceCheck = 0;
    // The loop runs one step past the end, where the last cookie is stored. In a="x,y",b=1 the
    // comma at 4 is quoted, the one at 7 ends the first cookie, and i = 11 ends the second.
    for (std::size_t i = 0; i <= setCookie2.size(); ++i) {
        if (quoted && i + 1 < setCookie2.size() && setCookie2[i] == '\\') {
            ++i;
            continue;
        }
        if (i < setCookie2.size() && setCookie2[i] == '"')
            quoted = !quoted;
        if (i == setCookie2.size() || (setCookie2[i] == ',' && !quoted)) {
            // One line may hold tens of thousands of cookies.
            if (++sinceCheck == kCookiesBetweenChecks) {
                // The question comes before the 256th cookie is stored: on a no it is dropped,
                // while the earlier ones stay.
                sinceCheck = 0;
                if (goOn && !goOn())
                    return false;
            }
            StoreOne(setCookie2.substr(start, i - start), origin, true);
            start = i + 1;
        }
    }
    return true;
}

void CookieStore::Store2(std::string_view setCookie2, std::string_view host, std::string_view requestPath)
{
    Store2(setCookie2, Origin(host, requestPath));
}

std::string CookieStore::HeaderFor(std::string_view host, std::string_view path, std::uint16_t port) const
{
    const std::string lowered = AsciiLowered(host);
    std::vector<Cookies::const_iterator> matching;
    for (auto held = cookies_.begin(); held != cookies_.end(); ++held) {
        const auto& [key, cookie] = *held;
        if (cookie.secure || !PathMatches(path, key.path))
            continue;
        if (!cookie.ports.empty() && !Contains(cookie.ports, port))
            continue;
        // Stored domains are lower case, hence the lowered host. A host-only cookie needs the
        // exact name.
        if (cookie.hostOnly ? lowered == key.domain : DomainMatches(lowered, key.domain))
            matching.push_back(held);
    }
    const auto longerPath = [](Cookies::const_iterator a, Cookies::const_iterator b) {
        return a->first.path.size() > b->first.path.size();
    };
    const auto bytes = [](Cookies::const_iterator held) {
        return held->first.name.size() + 1 + held->second.value.size();
    };
    std::size_t total = 0;
    for (const auto held : matching)
        total += bytes(held) + 2;
    // total counts a separator for each cookie, one too many: "a=1" and "b=2" give 10, while the
    // header has 8 bytes. Adding 2 on this side also avoids going below zero when nothing matched.
    if (total > kMaxHeaderBytes + 2) {
        // One field holds no more: the most specific and newest cookies go, as
        // many as fit.
        std::sort(matching.begin(), matching.end(),
                  [&](Cookies::const_iterator a, Cookies::const_iterator b) {
                      return longerPath(a, b) || (!longerPath(b, a) && a->second.order > b->second.order);
                  });
        std::vector<Cookies::const_iterator> sent;
        std::size_t used = 0;
        for (const auto held : matching) {
            const std::size_t more = bytes(held) + (sent.empty() ? 0 : 2);
            // A cookie that does not fit is passed over, and a shorter one after it may still go
            // in.
            if (used + more <= kMaxHeaderBytes) {
                sent.push_back(held);
                used += more;
            }
        }
        matching = std::move(sent);
    }
    // Longer paths first, as browsers do, so the most specific cookie wins on the server.
    std::sort(matching.begin(), matching.end(), [&](Cookies::const_iterator a, Cookies::const_iterator b) {
        // Among equal paths the oldest goes first, the reverse of the order used above to choose
        // what fits.
        return longerPath(a, b) || (!longerPath(b, a) && a->second.order < b->second.order);
    });

    std::string header;
    for (const auto held : matching) {
        if (!header.empty())
            header += "; ";
        header.append(held->first.name).append("=").append(held->second.value);
    }
    return header;
}

// Adds up the same four parts that StoreOne limits, so the result stays within kMaxCookieBytes; 0
// for an empty store.
std::size_t CookieStore::LargestCookieBytes() const
{
    std::size_t largest = 0;
    for (const auto& [key, cookie] : cookies_)
        largest =
            std::max(largest, key.name.size() + cookie.value.size() + key.path.size() + key.domain.size());
    return largest;
}

// Relies on byDomain_ being kept in step by Insert and Erase; cookies_ itself is not counted.
std::size_t CookieStore::LargestDomainShare() const
{
    std::size_t largest = 0;
    for (const auto& [domain, ages] : byDomain_)
        largest = std::max(largest, ages.size());
    return largest;
}
