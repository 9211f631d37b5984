#pragma once

#include <string>
#include <string_view>

// The bytes of plain answers that tests and benchmarks build theirs from.

// 200 with the body and its Content-Length.
inline std::string OkText(std::string_view body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           std::string(body);
}

// 200 with the chunked transfer coding's header, then `chunks` as they stand.
inline std::string ChunkedText(std::string_view chunks)
{
    return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(chunks);
}
