#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// The checks an answer's bytes go through besides Beast's parser, where the
// parser is stricter than the servers we meet or would wait without end. Each
// looks only at the bytes waiting in the read buffer, so the fetch runs them
// between its reads and the tests hold them by tables, without a server.
namespace AnswerFraming {

// "HTTP/1.1 200" and its line end: a status line whose code ends the line.
inline constexpr std::size_t kBareStatusLine = 14;
// Beast bounds neither a chunk line nor the trailer section: both get limits
// of the header block's order.
inline constexpr std::size_t kChunkLineBytes = 256 * 1024;
inline constexpr std::size_t kTrailerBytes = 256 * 1024;

// How an answer starts, before the parser may see its status line.
struct StatusLineStart
{
    enum class Kind
    {
        NeedMore,   // neither a whole line nor enough bytes to tell yet
        AsItStands, // for the parser to judge
        Bare,       // "HTTP/d.d ddd" and the line end: to be given the blank
                    // before its empty reason, which Beast insists on
    };
    Kind kind = Kind::NeedMore;
    // An empty line to pass over first (2 bytes, or none): some servers end an
    // interim answer with one line end too many. Only one is passed over.
    std::size_t emptyLine = 0;
};

// `pending` starts where the answer does; `emptyLinePassed` when an empty line
// before it has been passed over already.
StatusLineStart ReadStatusLineStart(std::string_view pending, bool emptyLinePassed);

// A bare status line (the first kBareStatusLine bytes) as the parser wants it:
// the code, a blank and the line end.
std::array<char, kBareStatusLine + 1> RepairedStatusLine(std::string_view bare);

// The quotes of a chunk line's extensions close within the line. Beast reads a
// quoted extension value across the line end, to the end of what has arrived,
// and would wait for the quote to close.
bool QuotesCloseInLine(std::string_view line);

enum class ChunkFraming
{
    WithinLimits,
    LineTooLong,     // a chunk line beyond kChunkLineBytes without its end
    UnclosedQuote,   // a chunk line whose quotes do not close
    TrailerTooLarge, // a trailer section beyond kTrailerBytes without its end
};

// Looks at what a chunked answer's parser waits on: one chunk line not yet
// ended, or the last chunk's line and a trailer section not yet ended, each
// after the line end of the chunk before. It keeps how far it has searched, so
// a line that trickles in costs no more than one that comes at once: give it
// the same pending bytes grown, and a fresh scan once the parser has taken any.
class ChunkFramingScan final
{
public:
    ChunkFraming Check(std::string_view pending, std::size_t lineLimit = kChunkLineBytes,
                       std::size_t trailerLimit = kTrailerBytes);

private:
    std::size_t scanned_ = 0; // searched without finding a line end
    std::optional<std::size_t> lineEnd_;
};

} // namespace AnswerFraming
