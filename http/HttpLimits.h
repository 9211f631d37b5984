#pragma once

#include <chrono>
#include <cstdint>

#include "CatalogueLimit.h"

// Time limits of one page fetch, and the most one body may hold. When one runs
// out the fetch fails like any other failure. The body has no overall time
// limit: a slow but live server may take as long as it needs, as long as data
// keeps arriving.
struct HttpLimits
{
    // Name resolution and the TCP connection together, per connection.
    std::chrono::milliseconds connect{15'000};
    // Longest silence while sending the request or reading the answer.
    std::chrono::milliseconds idle{30'000};
    // Status line and header block of one answer, interim answers included,
    // counted from the request sent: a server that trickles its header a byte
    // at a time cannot hold the fetch forever.
    std::chrono::milliseconds header{30'000};
    // Bytes of the final answer's body. A real catalogue is about a megabyte;
    // without a cap an endless body would be held until memory runs out. A
    // Content-Length above it fails before any byte of the body is read.
    std::uint64_t body = kCatalogueLimit;
};
