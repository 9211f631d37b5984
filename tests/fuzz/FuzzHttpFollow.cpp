// Where a redirect's Location leads. The input is an address, a line end, and
// a Location value. Whatever the two hold, an address Follow gives parses
// again to itself, keeps its target a path, keeps this scheme, host and port
// for a relative value, and grows by no more than the value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HttpAddress.h"

namespace {

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

bool Same(const HttpAddress& a, const HttpAddress& b)
{
    return a.scheme == b.scheme && a.host == b.host && a.port == b.port && a.target == b.target;
}

std::string Text(const HttpAddress& address)
{
    return address.scheme + "://" + address.HostField() + address.target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos)
        return -1;
    const auto from = HttpAddress::Parse(input.substr(0, lineEnd));
    if (!from)
        return -1;
    Check(Same(*HttpAddress::Parse(Text(*from)), *from), "a parsed address parses again");

    const std::string_view location = input.substr(lineEnd + 1);
    const auto next = from->Follow(location);
    if (!next)
        return 0;
    Check(!next->target.empty() && (next->target.front() == '/'), "the target is a path");
    const auto again = HttpAddress::Parse(Text(*next));
    Check(again.has_value(), "the address parses");
    Check(again && Same(*again, *next), "the address parses to itself");

    const bool absolute = location.find("://") != std::string_view::npos || location.starts_with("//");
    if (!absolute) {
        Check(next->scheme == from->scheme && next->host == from->host && next->port == from->port,
              "a relative location stays on this server");
        Check(next->target.size() <= from->target.size() + location.size(),
              "the path grows by no more than the location");
    }
    return 0;
}
