#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AnswerTexts.h"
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

// `count` interim answers, each with five lines of 6,000 cookies (about
// 240 KB, a header just within its size limit), with new names in each when
// `newNames`.
inline std::string FloodedInterimAnswers(int count, bool newNames)
{
    std::string answers;
    for (int i = 0; i < count; ++i)
        answers +=
            "HTTP/1.1 100 Continue\r\n" +
            CookieLines(newNames ? std::string(1, static_cast<char>('a' + i)) : "a", 5, 6000, newNames) +
            "\r\n";
    return answers;
}

// A chain of 14 relative redirects, each one's location `segment` bytes long
// and ending in a folder, so the path grows by that much every time; each
// answer sets `lines` lines of 6,000 new cookies without a path of their own.
// `final` answers at the end of the chain.
inline std::vector<LoopbackServer::Answer> LongPathCookieChain(std::size_t segment, int lines,
                                                               const std::string& final)
{
    std::vector<LoopbackServer::Answer> chain;
    for (int i = 0; i < 14; ++i) {
        const std::string folder(segment, static_cast<char>('a' + i));
        chain.push_back(LoopbackServer::Answer::Raw(
            "HTTP/1.1 302 Found\r\nLocation: " + folder + "/next\r\n" +
            CookieLines(std::string(1, static_cast<char>('A' + i)), lines, 6000, true) +
            "Content-Length: 0\r\n\r\n"));
    }
    chain.push_back(LoopbackServer::Answer::Raw(final));
    return chain;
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

// Twenty cookies of 4 KB set by a redirect to /next, then the 200 there: more
// for the next request than one Cookie field holds.
inline std::vector<LoopbackServer::Answer> BigCookiesOverARedirect()
{
    std::string cookies;
    for (int i = 0; i < 20; ++i)
        cookies += "Set-Cookie: c" + std::to_string(i) + "=" + std::string(4000, 'v') + "; Path=/\r\n";
    return {LoopbackServer::Answer::Raw("HTTP/1.1 302 Found\r\nLocation: /next\r\n" + cookies +
                                        "Content-Length: 0\r\n\r\n"),
            LoopbackServer::Answer::Raw(OkText("ok"))};
}
