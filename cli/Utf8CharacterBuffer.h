#pragma once

#include <functional>
#include <streambuf>
#include <string>
#include <string_view>

// A stream buffer that hands its bytes on in whole UTF-8 characters: a
// character that one write leaves unfinished waits for the next. A console
// that is written UTF-16 text (WriteConsoleW) needs whole characters, and the
// command writes in pieces. It can drop a byte-order mark at the start, which
// a console would show as a blank.
class Utf8CharacterBuffer final : public std::streambuf
{
public:
    // Receives a run of whole characters; false when it could not write them.
    using Sink = std::function<bool(std::string_view utf8)>;

    Utf8CharacterBuffer(Sink sink, bool dropByteOrderMark);
    ~Utf8CharacterBuffer() override;
    Utf8CharacterBuffer(const Utf8CharacterBuffer&) = delete;
    Utf8CharacterBuffer& operator=(const Utf8CharacterBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize count) override;
    int sync() override;

private:
    bool handOn();

    Sink sink_;
    bool checkByteOrderMark_;
    bool failed_ = false;
    std::string pending_;
};

// How many bytes of `utf8` make whole characters: those of a character cut
// short at the end are left out. Bytes that are no UTF-8 at all count as
// characters of their own.
std::size_t WholeCharactersLength(std::string_view utf8);
