#pragma once

// Slow, obviously correct readings of the text rules and of the two catalogue
// readers, which the core tests and the fuzz targets hold the core against. No
// cleverness here on purpose: text is walked one code page 936 character at a
// time from its first byte, every cut removes bytes from a string in place, and
// nothing calls into the core.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CatalogueRow.h"

// The type names in code page 936.
namespace gbk {
inline const std::string kBackground = "\xB1\xB3\xBE\xB0"; // 背景
inline const std::string kHouse = "\xCE\xDD\xD7\xD3";      // 屋子
inline const std::string kFence = "\xD5\xA4\xC0\xB8";      // 栅栏
inline const std::string kKennel = "\xB9\xB7\xCE\xD1";     // 狗窝
} // namespace gbk

// 0-based position of the first occurrence of `marker` that begins on a
// character start, or npos; an empty marker is never found.
std::size_t ReferenceFind(std::string_view text, std::string_view marker);
bool ReferenceContains(std::string_view text, std::string_view marker);

// The cut rules applied literally, with 1-based positions P and Q:
// remove P - 1 + Ls bytes, take Q - 1 bytes, remove Q - 1 + Le bytes.
std::string ReferenceCutBetween(std::string& buffer, std::string_view start, std::string_view end);

// The farm reader's deletion pass: every "}, removed, left to right, a
// character at a time, up to the first zero byte; what follows that byte stays.
std::string ReferenceWithoutJoints(std::string_view text);

// The integer conversion and the three field conversions, read from the rules.
std::optional<std::int32_t> ReferenceStrToInt(std::string_view text);
std::string ReferenceValidDays(std::string_view seconds);
std::string ReferenceFarmTypeName(std::string_view code);
std::string ReferencePastureTypeName(std::string_view code);

// What a reader does with a text: its rows, and how often it lets pending
// events run.
struct ReferenceReading
{
    std::vector<CatalogueRow> rows;
    int pumps = 0;
};

ReferenceReading ReferenceFarm(std::string text);
ReferenceReading ReferencePasture(std::string text);
