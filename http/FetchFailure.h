#pragma once

#include <string>

// Why a fetch gave "" instead of a body. The program itself shows no reason
// (a failed load simply lists nothing); tests and the command-line reader do.
enum class FetchFailure
{
    None,                 // the last fetch succeeded, or none has run
    BadAddress,           // not an http:// address, one that does not parse, or one too long to send
    NameLookup,           // the host name did not resolve (in time)
    Connect,              // no connection (refused, unreachable, connect time limit), or it
                          // broke (closed, reset) before any byte of an answer arrived
    TimeLimit,            // the idle or header time limit ran out
    HeaderTooLarge,       // status line and header block beyond the parser's limit
    ChunkFramingTooLarge, // a chunk line or the trailer section beyond its own limit
    Framing,              // an answer cut short, or one that does not parse: unreadable status
                          // line, malformed header, length or chunks that do not add up
    BodyTooLarge,         // a body announced or grown beyond HttpLimits::body
    Status,               // a final answer whose status is not 2xx (or a 3xx without Location)
    RedirectLimit,        // too many redirects, or a redirect without a usable Location
    Cancelled,            // ended from outside while it ran
    Other,                // anything else (out of memory ...)
};

// A failure and what a person reads about it, e.g. {Status, "HTTP status 404"}
// or {Connect, "connection refused"}. The text is English and one line.
struct FetchError
{
    FetchFailure failure = FetchFailure::None;
    std::string text;
};
