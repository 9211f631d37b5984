#include "TextCut.h"
// Placeholder until the helpers land.
std::string CutBetween(std::string&, std::string_view, std::string_view) { return {}; }
std::string CutBetween(std::string_view&, std::string_view, std::string_view) { return {}; }
std::string ReplaceText(std::string_view s, std::string_view, std::string_view) { return std::string(s); }
std::optional<std::int32_t> StrToInt(std::string_view) { return std::nullopt; }
std::string ValidDays(std::string_view) { return "-"; }
std::string FarmTypeName(std::string_view) { return "-"; }
std::string PastureTypeName(std::string_view) { return "-"; }
