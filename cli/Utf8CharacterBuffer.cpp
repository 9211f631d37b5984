/*
 * Bytes gather in one string and leave through the sink in runs that end on a character boundary.
 * Single bytes take the same path as longer writes, and handOn, reached from a full buffer, a
 * flush or the destructor, does the cutting. Once the sink fails, nothing more is sent or
 * accepted.
 */
#include "Utf8CharacterBuffer.h"

#include <utility>

#include "Utf8Bytes.h"

namespace {

constexpr std::size_t kHandOnSize = 1 << 16;

} // namespace

std::size_t WholeCharactersLength(std::string_view utf8)
{
    // Only the last three bytes can belong to an unfinished character.
    const std::size_t size = utf8.size();
    const std::size_t first = size > 3 ? size - 3 : 0;
    for (std::size_t start = size; start > first; --start) {
        const auto byte = static_cast<unsigned char>(utf8[start - 1]);
        if (IsUtf8Continuation(byte))
            continue;
        const std::size_t length = Utf8SequenceLength(byte);
        // For "a" followed by E4 B8, the lead E4 at index 1 announces three bytes but only two are
        // there, so the result is 1.
        return length > size - (start - 1) ? start - 1 : size;
    }
    return size;
}

Utf8CharacterBuffer::Utf8CharacterBuffer(Sink sink, bool dropByteOrderMark)
    : sink_(std::move(sink)), checkByteOrderMark_(dropByteOrderMark)
{}

Utf8CharacterBuffer::~Utf8CharacterBuffer()
{
    // A character still unfinished now never will be: it goes as it is.
    if (handOn() && !pending_.empty())
        sink_(pending_);
}

Utf8CharacterBuffer::int_type Utf8CharacterBuffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize Utf8CharacterBuffer::xsputn(const char* s, std::streamsize count)
{
    if (failed_)
        return 0;
    pending_.append(s, static_cast<std::size_t>(count));
    if (pending_.size() >= kHandOnSize && !handOn())
        return 0;
    return count;
}

int Utf8CharacterBuffer::sync()
{
    return handOn() ? 0 : -1;
}

bool Utf8CharacterBuffer::handOn()
{
    if (failed_)
        return false;
    // A shorter prefix of the mark stays pending and still counts as success; any other start
    // settles the question for good.
    if (checkByteOrderMark_) {
        // Decided once the first three bytes are known.
        if (pending_.size() < kUtf8ByteOrderMark.size() &&
            kUtf8ByteOrderMark.substr(0, pending_.size()) == pending_)
            return true;
        if (pending_.starts_with(kUtf8ByteOrderMark))
            pending_.erase(0, kUtf8ByteOrderMark.size());
        checkByteOrderMark_ = false;
    }
    const std::size_t whole = WholeCharactersLength(pending_);
    if (whole == 0)
        return true;
    if (!sink_(std::string_view(pending_).substr(0, whole))) {
        // The failure sticks, so the destructor does not offer the sink the same bytes again.
        failed_ = true;
        return false;
    }
    pending_.erase(0, whole);
    return true;
}
