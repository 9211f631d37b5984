#pragma once

#include <cstddef>
#include <string_view>

// Finds a marker in code page 936 text: the first occurrence by exact bytes
// that does not begin on the trail byte of a double-byte character. A byte in
// 0x81-0xFE leads a character and takes the next byte as its trail, whatever
// it is; the text is walked from the start of the buffer searched.
//
// The marker's bytes are referenced, not copied: they must outlive the finder.
class MarkerFinder
{
public:
    explicit constexpr MarkerFinder(std::string_view marker)
        : marker_(marker)
    {
        if (marker_.size() < 2)
            return;
        for (std::size_t i = 1; i < marker_.size(); ++i)
            if (commonness(i) < commonness(rareOffset_))
                rareOffset_ = i;
        otherOffset_ = rareOffset_ == 0 ? 1 : 0;
        for (std::size_t i = 0; i < marker_.size(); ++i)
            if (i != rareOffset_ && commonness(i) < commonness(otherOffset_))
                otherOffset_ = i;
    }

    // Position of the first match starting at or after `from`, or npos.
    std::size_t find(std::string_view buffer, std::size_t from = 0) const;

    std::string_view marker() const { return marker_; }
    std::size_t size() const { return marker_.size(); }

    // Whether buffer[pos] is a trail byte. `boundary` (<= pos) must be a
    // position where a character starts; the walk never goes back past it.
    static bool onTrailByte(std::string_view buffer, std::size_t pos, std::size_t boundary = 0);

private:
    // Lower is rarer. A rough picture of catalogue text: JSON punctuation,
    // blanks and digits are everywhere, lower-case keys often, capitals seldom.
    constexpr int commonness(std::size_t i) const
    {
        const auto c = static_cast<unsigned char>(marker_[i]);
        if (c == ' ' || c == '"' || c == ',' || c == ':')
            return 9;
        if (c >= '0' && c <= '9')
            return 7;
        if (c >= 'a' && c <= 'z')
            return std::string_view("eaitonsr").find(static_cast<char>(c)) != std::string_view::npos ? 6 : 4;
        if (c >= 0x80)
            return 5;
        if (c >= 'A' && c <= 'Z')
            return 2;
        return 3;
    }

    std::size_t findSingle(std::string_view buffer, std::size_t from) const;
    std::size_t findMulti(std::string_view buffer, std::size_t from) const;

    std::string_view marker_;
    // Two of the marker's bytes, unlikely in catalogue text, that candidates
    // are filtered by before a full compare.
    std::size_t rareOffset_ = 0;
    std::size_t otherOffset_ = 0;
};
