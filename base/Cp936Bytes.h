#pragma once

// The byte classes of code page 936, the one place they are written. A byte
// in the lead range starts a double-byte character and takes the next byte as
// its trail; any other byte is a character of its own. The trail range is
// what the code page assigns behind a lead. Searches in catalogue text pair a
// lead with whatever byte follows it, since a broken text must still be cut
// the same way everywhere.

inline constexpr unsigned char kFirstLeadByte = 0x81;
inline constexpr unsigned char kLastLeadByte = 0xFE;
inline constexpr int kLeadByteCount = kLastLeadByte - kFirstLeadByte + 1;

inline constexpr unsigned char kFirstTrailByte = 0x40;
inline constexpr unsigned char kLastTrailByte = 0xFE;

constexpr bool IsLeadByte(unsigned char byte)
{
    return byte >= kFirstLeadByte && byte <= kLastLeadByte;
}

constexpr bool IsTrailByte(unsigned char byte)
{
    return byte >= kFirstTrailByte && byte <= kLastTrailByte && byte != 0x7F;
}
