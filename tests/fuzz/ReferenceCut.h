#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Slow, obviously correct forms of the marker search and the in-place cut that
// the fuzz targets hold the core against. No cleverness here on purpose: the
// text is walked one code page 936 character at a time from its first byte.

// 0-based position of the first occurrence of `marker` that begins on a
// character start, or npos; an empty marker is never found.
std::size_t ReferenceFind(std::string_view text, std::string_view marker);

// The cut rules applied literally, with 1-based positions P and Q:
// remove P - 1 + Ls bytes, take Q - 1 bytes, remove Q - 1 + Le bytes.
std::string ReferenceCutBetween(std::string& buffer, std::string_view start, std::string_view end);
