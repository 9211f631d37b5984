#pragma once

#include <chrono>

// Time limits of one page fetch. When one runs out the fetch fails like any
// other failure. The body has no overall limit: a slow but live server may take
// as long as it needs, as long as data keeps arriving.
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
};
