#pragma once

#include <string>
#include <string_view>

// The farm text's all-or-nothing conversion from (leniently decoded) UTF-8 to
// code page 936; "" when the text is rejected.
std::string Utf8ToAnsi(std::string_view utf8);

// The same conversion written over the text's own buffer, which it returns:
// for a download that is not needed as UTF-8 afterwards, with no second buffer.
std::string Utf8ToAnsiInPlace(std::string text);

// Code page 936 to UTF-8 for display and the clipboard. Bytes that do not form
// a code page 936 character become U+FFFD; the rest of the text is kept.
std::string AnsiToUtf8(std::string_view ansi);
