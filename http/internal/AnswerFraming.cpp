#include "AnswerFraming.h"

#include <algorithm>

namespace AnswerFraming {

namespace {

constexpr std::size_t kBareStatusCodeEnd = 12;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "HTTP/d.d ddd" right before CRLF: the code is readable (the number after
// the first blank), only the blank before the empty reason is missing.
bool IsBareStatusLine(std::string_view start)
{
    return start.size() >= kBareStatusLine && start.starts_with("HTTP/") && IsDigit(start[5]) &&
           start[6] == '.' && IsDigit(start[7]) && start[8] == ' ' && IsDigit(start[9]) &&
           IsDigit(start[10]) && IsDigit(start[11]) && start.substr(kBareStatusCodeEnd, 2) == "\r\n";
}

} // namespace

StatusLineStart ReadStatusLineStart(std::string_view pending, bool emptyLinePassed)
{
    using enum StatusLineStart::Kind;
    std::size_t emptyLine = 0;
    if (!emptyLinePassed) {
        if (pending == "\r")
            return {NeedMore, 0};
        if (pending.starts_with("\r\n"))
            emptyLine = 2;
    }
    const std::string_view start = pending.substr(emptyLine);
    if (start.size() < kBareStatusLine && start.find("\r\n") == std::string_view::npos)
        return {NeedMore, emptyLine};
    return {IsBareStatusLine(start) ? Bare : AsItStands, emptyLine};
}

std::array<char, kBareStatusLine + 1> RepairedStatusLine(std::string_view bare)
{
    std::array<char, kBareStatusLine + 1> repaired{};
    const auto code = bare.substr(0, kBareStatusCodeEnd);
    std::copy(code.begin(), code.end(), repaired.begin());
    std::copy_n(" \r\n", 3, repaired.begin() + kBareStatusCodeEnd);
    return repaired;
}

bool QuotesCloseInLine(std::string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!quoted) {
            quoted = line[i] == '"';
        } else if (line[i] == '\\') {
            ++i;
            if (i == line.size())
                return false;
        } else if (line[i] == '"') {
            quoted = false;
        }
    }
    return !quoted;
}

ChunkFraming ChunkFramingScan::Check(std::string_view pending, std::size_t lineLimit,
                                     std::size_t trailerLimit)
{
    const std::size_t lineStart = pending.starts_with("\r\n") ? 2 : 0;
    if (!lineEnd_) {
        // One byte back: a line end may be split between two looks.
        const std::size_t from = std::max(lineStart, scanned_ > 0 ? scanned_ - 1 : 0);
        const auto end = pending.find("\r\n", from);
        if (end == std::string_view::npos) {
            scanned_ = pending.size();
            return pending.size() - lineStart > lineLimit ? ChunkFraming::LineTooLong
                                                          : ChunkFraming::WithinLimits;
        }
        lineEnd_ = end;
        if (!QuotesCloseInLine(pending.substr(lineStart, end - lineStart)))
            return ChunkFraming::UnclosedQuote;
    }
    // A whole chunk line, and the parser still waits: the last chunk's, whose
    // trailer section has not ended yet.
    if (pending.size() - (*lineEnd_ + 2) > trailerLimit)
        return ChunkFraming::TrailerTooLarge;
    return ChunkFraming::WithinLimits;
}

} // namespace AnswerFraming
