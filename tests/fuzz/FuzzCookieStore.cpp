// The cookie store against whatever cookies servers set. The input is a
// script, one command a line:
//   O <host> <port> <path>        the answer the next cookies come with
//   S <text>                      one Set-Cookie value
//   T <text>                      one Set-Cookie2 value
//   N <count> <size> <text>       one Set-Cookie2 value of <count> cookies,
//                                 each "n<i>=" <size> bytes of value and <text>
//   Q <host> <port> <path>        the Cookie value for a request
// Throughout, the store keeps its caps, and every Cookie value fits one
// header field.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "CookieStore.h"

namespace {

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::string_view NextWord(std::string_view& text)
{
    const auto end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return word;
}

unsigned Number(std::string_view digits, unsigned largest)
{
    unsigned value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return std::min(value, largest);
}

struct Place
{
    std::string host = "h.example";
    std::uint16_t port = 80;
    std::string path = "/";
};

Place PlaceOf(std::string_view text)
{
    Place place;
    place.host = std::string(NextWord(text));
    place.port = static_cast<std::uint16_t>(Number(NextWord(text), 65535));
    place.path = std::string(text);
    return place;
}

void CheckCaps(const CookieStore& store)
{
    Check(store.Size() <= CookieStore::kMaxCookies, "store within its count");
    Check(store.LargestDomainShare() <= CookieStore::kMaxPerDomain, "domain within its share");
    Check(store.LargestCookieBytes() <= CookieStore::kMaxCookieBytes, "cookie within its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view script(reinterpret_cast<const char*>(data), size);
    CookieStore store;
    Place place;
    std::size_t commands = 0;
    unsigned budget = 4 * CookieStore::kMaxCookies;
    auto origin = std::make_unique<CookieStore::Origin>(place.host, place.path, place.port);
    while (!script.empty()) {
        const auto end = std::min(script.find('\n'), script.size());
        std::string_view line = script.substr(0, end);
        script.remove_prefix(std::min(end + 1, script.size()));
        if (line.size() < 2 || line[1] != ' ')
            continue;
        const char command = line[0];
        line.remove_prefix(2);

        if (command == 'O') {
            place = PlaceOf(line);
            origin = std::make_unique<CookieStore::Origin>(place.host, place.path, place.port);
        } else if (command == 'S') {
            store.Store(line, *origin);
        } else if (command == 'T') {
            std::size_t asked = 0;
            Check(store.Store2(line, *origin, [&] { return ++asked > 0; }), "a line read to its end");
        } else if (command == 'N') {
            unsigned count = Number(NextWord(line), 4000);
            const unsigned bytes = Number(NextWord(line), 5000);
            // No more than a header block could bring, so that runs stay quick.
            count = std::min<unsigned>(count, 256 * 1024 / (bytes + line.size() + 8));
            // And no more than a few times the store's cap in one input.
            count = std::min<unsigned>(count, budget);
            budget -= count;
            const std::string value(bytes, 'v');
            std::string cookies;
            for (unsigned i = 0; i < count; ++i) {
                cookies.append(i == 0 ? "n" : ",n").append(std::to_string(i)).append("=").append(value);
                cookies.append(line);
            }
            std::size_t asked = 0;
            store.Store2(cookies, *origin, [&] { return ++asked > 0; });
            // Asked once every so many cookies, not only between lines.
            Check(asked >= count / (CookieStore::kCookiesBetweenChecks + 1) || line.find('"') != line.npos,
                  "a long line asks whether to go on");
        } else if (command == 'Q') {
            const Place to = PlaceOf(line);
            const std::string header = store.HeaderFor(to.host, to.path, to.port);
            Check(header.size() <= CookieStore::kMaxHeaderBytes, "Cookie value within one field");
        }
        // The caps are looked at after every long line and now and then:
        // looking at them costs as much as the store holds.
        if (command == 'N' || command == 'T' || ++commands % 64 == 0)
            CheckCaps(store);
    }
    CheckCaps(store);
    Check(store.HeaderFor(place.host, place.path, place.port).size() <= CookieStore::kMaxHeaderBytes,
          "Cookie value within one field");
    return 0;
}
