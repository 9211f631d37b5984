#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "LoopbackServer.h"

// Pieces of hostile answers that the fetcher's tests and its benchmark both
// send: floods that only end at a limit of the fetcher's.

// Set-Cookie2 lines of empty cookies, `perLine` a line. The names are
// `prefix` and a number, the same numbers in every line unless `newNames`.
inline std::string CookieLines(std::string_view prefix, int lines, int perLine, bool newNames)
{
    std::string text;
    for (int line = 0; line < lines; ++line) {
        text += "Set-Cookie2: ";
        for (int i = 0; i < perLine; ++i) {
            const int number = (newNames ? line * perLine : 0) + i;
            text.append(i == 0 ? "" : ",").append(prefix).append(std::to_string(number)).append("=");
        }
        text += "\r\n";
    }
    return text;
}

// `start`, then `megabytes` MB of `repeated` sent in blocks of 1 MB, and the
// connection held: an answer part that never ends. The blocks share one copy.
inline LoopbackServer::Answer Endless(std::string start, std::string_view repeated, int megabytes)
{
    std::string block;
    while (block.size() < (1u << 20))
        block += repeated;
    const auto shared = std::make_shared<const std::string>(std::move(block));
    LoopbackServer::Answer answer = LoopbackServer::Answer::Raw(std::move(start));
    for (int i = 0; i < megabytes; ++i)
        answer.Then(shared);
    return answer.EndWith(LoopbackServer::Ending::Hold);
}
