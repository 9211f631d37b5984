/*
 * Turns the reason a fetch ended into the failure category and wording kept in its FetchError.
 * Code that ends a fetch names just the reason; PageFetch::Fail passes it to Describe, copies the
 * text and stops the context. Several reasons share one category, so the text is what tells them
 * apart.
 */
#pragma once

#include "FetchFailure.h"

#include <string_view>

// The fixed reasons a fetch ends without a body, each a category and the text
// a person reads, written here once. Reasons that carry a figure or the
// system's own words (a status code, a connection's error) are made where
// they arise, in the same categories.
enum class FetchReason
{
    BadAddress,
    NotHttp,
    AddressTooLong,
    RedirectNotHttp,
    UnusableLocation,
    TooManyRedirects,
    // One timer covers lookup and connecting; whether the lookup is still running when it fires
    // decides between this and ConnectTimeLimit.
    LookupTimeLimit,
    HostNotFound,
    HostWithoutAddress,
    ConnectTimeLimit,
    // The stream ended before any byte of the current exchange's answer; once bytes have come, a
    // premature end is AnswerCutShort.
    ClosedBeforeAnswer,
    IdleTimeLimit,
    HeaderTimeLimit,
    HeaderTooLarge,
    ChunkLineTooLong,
    TrailerTooLarge,
    BodyTooLarge,
    UnreadableStatusLine,
    MalformedHeaderLine,
    BadContentLength,
    BadTransferEncoding,
    BadChunk,
    AnswerCutShort,
    Cancelled,
    OutOfMemory,
    InternalError,
};

struct FetchReasonText
{
    FetchFailure failure;
    // Views a string literal, which lives as long as the program, so the pair may be copied
    // freely.
    std::string_view text;
};

constexpr FetchReasonText Describe(FetchReason reason)
{
    using enum FetchFailure;
    // Labels are FetchReason values, the bare names in braces FetchFailure ones, even where both
    // enums share a name: FetchReason::TrailerTooLarge gives ChunkFramingTooLarge.
    switch (reason) {
    case FetchReason::BadAddress:
        return {BadAddress, "bad address"};
    case FetchReason::NotHttp:
        return {BadAddress, "not an http address"};
    case FetchReason::AddressTooLong:
        return {BadAddress, "address too long to send"};
    case FetchReason::RedirectNotHttp:
        return {RedirectLimit, "redirect to an address that is not http"};
    case FetchReason::UnusableLocation:
        return {RedirectLimit, "unusable redirect location"};
    case FetchReason::TooManyRedirects:
        return {RedirectLimit, "too many redirects"};
    case FetchReason::LookupTimeLimit:
        return {NameLookup, "name lookup time limit"};
    case FetchReason::HostNotFound:
        return {NameLookup, "host not found"};
    case FetchReason::HostWithoutAddress:
        return {NameLookup, "host has no address"};
    case FetchReason::ConnectTimeLimit:
        return {Connect, "connect time limit"};
    case FetchReason::ClosedBeforeAnswer:
        return {Connect, "connection closed before an answer"};
    case FetchReason::IdleTimeLimit:
        return {TimeLimit, "idle time limit"};
    case FetchReason::HeaderTimeLimit:
        return {TimeLimit, "header time limit"};
    case FetchReason::HeaderTooLarge:
        return {HeaderTooLarge, "header too large"};
    case FetchReason::ChunkLineTooLong:
        return {ChunkFramingTooLarge, "chunk line too long"};
    case FetchReason::TrailerTooLarge:
        return {ChunkFramingTooLarge, "trailer too large"};
    case FetchReason::BodyTooLarge:
        return {BodyTooLarge, "body too large"};
    case FetchReason::UnreadableStatusLine:
        return {Framing, "unreadable status line"};
    case FetchReason::MalformedHeaderLine:
        return {Framing, "malformed header line"};
    case FetchReason::BadContentLength:
        return {Framing, "bad Content-Length"};
    case FetchReason::BadTransferEncoding:
        return {Framing, "bad Transfer-Encoding"};
    case FetchReason::BadChunk:
        return {Framing, "bad chunk"};
    case FetchReason::AnswerCutShort:
        return {Framing, "answer cut short"};
    case FetchReason::Cancelled:
        return {Cancelled, "cancelled"};
    case FetchReason::OutOfMemory:
        return {Other, "out of memory"};
    case FetchReason::InternalError:
        return {Other, "internal error"};
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when a new reason lacks its case.
    return {Other, "internal error"};
}
