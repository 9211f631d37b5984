#pragma once

#include <iosfwd>
#include <string>

// The bytes of a catalogue, or why there are none.
struct SourceText
{
    std::string text;
    std::string failure; // empty on success; one line saying what failed and why
};

// Reads SOURCE: an address with a scheme ("http://...") is fetched by TMyHttp
// exactly as a load fetches it, "-" reads `in` to its end, anything else is a
// file path. A fetch that succeeds with an empty body is an empty text, not a
// failure.
SourceText ReadSource(const std::string& source, std::istream& in);

// True when `source` starts with a scheme and "://".
bool IsAddress(const std::string& source);
