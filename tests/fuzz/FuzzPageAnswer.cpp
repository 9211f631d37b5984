// The fetcher's handling of whatever a server answers. A server on 127.0.0.1
// replays the input as the raw answer to every connection; the page must be
// "" or exactly the body that the input frames, and the fetch must end.
//
// Nothing may leave the machine: an input that could redirect the fetcher
// anywhere but this server is refused. "//self" in the input stands for this
// server's address, so absolute redirects are still reachable.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ExpectedAnswer.h"
#include "LoopbackServer.h"
#include "MyHttp.h"

namespace {

LoopbackServer& Server()
{
    static LoopbackServer server;
    return server;
}

bool ContainsNoCase(std::string_view text, std::string_view lowerWord)
{
    for (std::size_t i = 0; i + lowerWord.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < lowerWord.size() && (text[i + k] | 0x20) == lowerWord[k])
            ++k;
        if (k == lowerWord.size())
            return true;
    }
    return false;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Without a Location field the fetcher never leaves the first address. With
// one, every address it could be sent to is written with "//": each "//"
// must name this server and end its host part right there.
bool StaysOnLoopback(std::string_view answer, std::string_view self)
{
    if (!ContainsNoCase(answer, "location"))
        return true;
    for (std::size_t at = answer.find("//"); at != std::string_view::npos; at = answer.find("//", at + 1)) {
        const std::string_view rest = answer.substr(at + 2);
        if (!rest.starts_with(self) || rest.size() == self.size())
            return false;
        const char next = rest[self.size()];
        if (next != '/' && next != '?' && next != '#')
            return false;
    }
    return true;
}

void Print(const char* label, std::string_view bytes)
{
    std::fprintf(stderr, "%s (%zu bytes): ", label, bytes.size());
    for (const char c : bytes.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\')
            std::fputc(u, stderr);
        else
            std::fprintf(stderr, "\\x%02X", u);
    }
    std::fputc('\n', stderr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoopbackServer& server = Server();
    const std::string self = "127.0.0.1:" + std::to_string(server.Port());
    const std::string answer =
        ReplaceAll(std::string(reinterpret_cast<const char*>(data), size), "//self", "//" + self);
    if (!StaysOnLoopback(answer, self))
        return -1;
    server.Forget();
    // The same bytes for every connection, redirects to itself included.
    server.SetHandler([bytes = std::make_shared<const std::string>(answer)](std::size_t, std::string_view) {
        return LoopbackServer::Answer::Raw(bytes);
    });

    // Every answer arrives at once and ends with the connection, so short
    // limits only cut off a fetch that would otherwise hang.
    HttpLimits limits;
    limits.connect = std::chrono::milliseconds(2000);
    limits.idle = std::chrono::milliseconds(2000);
    limits.header = std::chrono::milliseconds(2000);
    TMyHttp http(nullptr, limits);
    const std::string page = http.GetPage("http://" + self + "/data.xml");
    // The fetcher has closed its connections by now; a server connection
    // still open here would mean one of them was left behind.
    if (!server.WaitUntilIdle(std::chrono::seconds(3))) {
        std::fprintf(stderr, "a connection stays open after the fetch\n");
        std::abort();
    }

    const ExpectedAnswer expected = ExpectedAnswer::Of(answer);
    if (!expected.Accepts(page)) {
        std::fprintf(stderr, "page differs from the answer's body (%s)\n", expected.sure ? "sure" : "unsure");
        Print("answer", answer);
        Print("page", page);
        for (const std::string& body : expected.bodies)
            Print("expected", body);
        std::abort();
    }
    return 0;
}
