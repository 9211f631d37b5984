#pragma once

#include <array>
#include <string_view>

// The program's fixed Chinese texts that travel as code page 936 bytes, as the
// catalogue's own texts do: the list's type names, the statistics caption's
// fixed parts and the status messages' names. Each holds its bytes with its
// UTF-8 spelling beside them; a test holds every pair to the conversion. Texts
// that reach only Qt (the form's captions, the column headers) are UTF-8 and
// stay where they are shown.
struct Cp936Text
{
    std::string_view cp936;
    std::string_view utf8;
};

inline constexpr Cp936Text kTypeBackground{"\xB1\xB3\xBE\xB0", "背景"};
inline constexpr Cp936Text kTypeHouse{"\xCE\xDD\xD7\xD3", "屋子"};
inline constexpr Cp936Text kTypeFence{"\xD5\xA4\xC0\xB8", "栅栏"};
inline constexpr Cp936Text kTypeKennel{"\xB9\xB7\xCE\xD1", "狗窝"};

// "统计：共" + sets + "套".
inline constexpr Cp936Text kStatisticsLead{"\xCD\xB3\xBC\xC6\xA3\xBA\xB9\xB2", "统计：共"};
inline constexpr Cp936Text kStatisticsTail{"\xCC\xD7", "套"};

// name + "(" + cell + ")" + kCopiedToClipboard, after a copy.
inline constexpr Cp936Text kSuitSeriesName{"\xCC\xD7\xD7\xB0\xC3\xFB\xB3\xC6", "套装名称"};
inline constexpr Cp936Text kItemNameName{"\xB5\xA5\xC3\xFB\xC3\xFB\xB3\xC6", "单名名称"};
inline constexpr Cp936Text kCopiedToClipboard{
    "\xD2\xD1\xBE\xAD\xB8\xB4\xD6\xC6\xB5\xBD\xBC\xF4\xCC\xF9\xB0\xE5", "已经复制到剪贴板"};

inline constexpr std::array kCp936Texts{kTypeBackground, kTypeHouse,      kTypeFence,
                                        kTypeKennel,     kStatisticsLead, kStatisticsTail,
                                        kSuitSeriesName, kItemNameName,   kCopiedToClipboard};
