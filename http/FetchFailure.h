#pragma once

#include <string>

// Why a fetch gave "" instead of a body. The program itself shows no reason
// (a failed load simply lists nothing); tests and the command-line reader do.
enum class FetchFailure
{
    None,           // the last fetch succeeded, or none has run
    BadAddress,     // not an http:// address, or one that does not parse
    NameLookup,     // the host name did not resolve
    Connect,        // no connection (refused, unreachable, connect time limit)
    TimeLimit,      // the idle or header time limit ran out
    HeaderTooLarge, // status line and header block beyond the parser's limit
    Framing,        // a body whose length or chunks do not add up, or a broken answer
    Status,         // a final answer whose status is not 2xx
    RedirectLimit,  // too many redirects, or a redirect without a usable Location
    Cancelled,      // ended from outside while it ran
    Other,          // anything else (out of memory, no thread to spare ...)
};

// A failure and what a person reads about it, e.g. {Status, "HTTP status 404"}
// or {Connect, "connection refused"}. The text is English and one line.
struct FetchError
{
    FetchFailure failure = FetchFailure::None;
    std::string text;
};
