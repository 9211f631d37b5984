#include "FarmText.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "AnsiText.h"

namespace {

std::optional<ConvertedText> Whole(std::string_view utf8)
{
    const std::string ansi = Utf8ToAnsi(utf8);
    if (ansi.empty() && !utf8.empty())
        return std::nullopt;
    ConvertedText converted;
    converted.bytes.Grow(ansi.size() + 1, 0);
    std::memcpy(converted.bytes.Data(), ansi.data(), ansi.size());
    converted.size = ansi.size();
    return converted;
}

} // namespace

std::optional<ConvertedText> ConvertFarmText(std::string_view utf8, std::size_t pieceSize)
{
    ConvertedText converted;
    // Code page 936 takes no more bytes than UTF-8 for nearly every character.
    converted.bytes.Grow(utf8.size() + 1, 0);
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = start + std::max<std::size_t>(pieceSize, 1);
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80)
            ++end;
        if (end > utf8.size())
            end = utf8.size();
        const std::string piece = Utf8ToAnsi(utf8.substr(start, end - start));
        // A rejected piece rejects the text; the whole conversion decides, so
        // that no corner of the piecing can ever give another outcome.
        if (piece.empty())
            return Whole(utf8);
        if (converted.size + piece.size() > converted.bytes.Capacity())
            converted.bytes.Grow(std::max(converted.size + piece.size(), converted.bytes.Capacity() * 3 / 2),
                                 converted.size);
        std::memcpy(converted.bytes.Data() + converted.size, piece.data(), piece.size());
        converted.size += piece.size();
        start = end;
    }
    return converted;
}
