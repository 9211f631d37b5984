#include "AnsiText.h"
// Placeholder until the conversions land.
std::string Utf8ToAnsi(std::string_view s) { return std::string(s); }
std::string AnsiToUtf8(std::string_view s) { return std::string(s); }
