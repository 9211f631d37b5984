#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// What a fetch of one raw HTTP answer may give, worked out independently of
// the fetcher: the answer's status line and header lines read by the strict
// rules (at most one empty line before a status line, CRLF line ends,
// three-digit codes, a reason or none, token names, folded lines joined by a
// blank), interim answers skipped, and the body framed by Content-Length, by
// the chunked coding, or by the end of the connection. The server that
// replays the answer sends the same bytes on every connection, so any
// redirect ends at the redirect limit with "".
struct ExpectedAnswer
{
    // The bodies the answer can frame: one, or two where a Transfer-Encoding
    // names "chunked" in a way that may or may not count. None: the fetch fails.
    std::vector<std::string> bodies;
    // Whether the framing is one this reader is sure of. When it is not, the
    // fetch may also fail and give "".
    bool sure = true;

    static ExpectedAnswer Of(std::string_view raw);

    bool Accepts(std::string_view result) const
    {
        if (bodies.empty() || (!sure && result.empty()))
            return result.empty();
        return std::find(bodies.begin(), bodies.end(), result) != bodies.end();
    }
};
