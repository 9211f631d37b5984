#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The farm text's conversion from (leniently decoded) UTF-8 to code page 936,
// all or nothing, written over the text's own bytes: a download or a file read
// for the readers is converted where it lies, with no second buffer. Gives the
// converted length, never more than the text's, or nothing when the text is
// rejected; the bytes of a rejected text are left part-converted.
std::optional<std::size_t> Utf8ToAnsiInPlace(std::span<char> text);

// The same over a string, returned cut to its converted bytes.
std::optional<std::string> Utf8ToAnsiInPlace(std::string text);

// A converted copy, "" when the text is rejected: for short texts of our own
// (addresses typed into the window, column captions).
std::string Utf8ToAnsi(std::string_view utf8);

// Code page 936 to UTF-8 for display and the clipboard. Bytes that do not form
// a code page 936 character become U+FFFD; the rest of the text is kept.
std::string AnsiToUtf8(std::string_view ansi);
