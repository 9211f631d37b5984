/*
 * Gathers text in memory and hands it to the stream in pieces of 65536 bytes or more, the last
 * excepted.
 */
#include "TextOutput.h"

#include <algorithm>
#include <ostream>

#include "AnsiText.h"

namespace {

constexpr std::size_t kDrainSize = 1 << 16;

} // namespace

TextOutput::TextOutput(std::ostream& out) : out_(out)
{
    buffer_.reserve(kDrainSize * 2);
}

void TextOutput::RowDone()
{
    if (buffer_.size() >= kDrainSize)
        Drain();
}

std::string TextOutput::Finish()
{
    Drain();
    out_.flush();
    // The stream's error state stays set, so a write that failed in an earlier Drain() is reported
    // here too.
    return out_ ? std::string() : std::string("cannot write the output");
}

void TextOutput::Drain()
{
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

std::string_view CatalogueCellUtf8(std::string_view ansi, std::string& converted)
{
    if (std::all_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return ansi;
    // The view returned for this holds only until `converted` next changes.
    converted = AnsiToUtf8(ansi);
    return converted;
}
