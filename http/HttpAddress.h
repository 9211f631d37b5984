#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An address split into the pieces one HTTP request needs. The text of the
// address goes out as it was given: nothing is percent-encoded, only the
// fragment is cut off.
struct HttpAddress
{
    std::string scheme;      // as written, e.g. "http"
    std::string host;        // as written; an IPv6 literal keeps its brackets
    std::uint16_t port = 80; // 80 when the address names none
    std::string target;      // path, document and query; never empty

    // Splits "scheme://[user@]host[:port][/path][?query][#fragment]". Fails on
    // a missing "://", an empty scheme or host, a bad port, and on CR, LF or NUL
    // anywhere, which would let the address write its own header lines.
    static std::optional<HttpAddress> Parse(std::string_view address);

    // The address a "Location" value leads to from this one. A relative value
    // keeps this scheme, host and port. Fails on an empty or unparsable value.
    std::optional<HttpAddress> Follow(std::string_view location) const;

    bool IsHttp() const;
    std::string HostField() const;     // host, with ":port" unless the port is 80
    std::string HostToResolve() const; // host without IPv6 brackets
    std::string_view Path() const;     // target without the query
};
