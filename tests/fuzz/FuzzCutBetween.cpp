// CutBetween against the reference cut: the same result and the same
// remaining text. Input: a byte with the start marker's length, a byte with the end
// marker's, the two markers, then the buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "CatalogueReference.h"
#include "TextCut.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "CutBetween: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Markers up to 15 bytes: the readers' longest is 16, and longer ones
    // would only make the buffer shorter.
    const std::size_t startLength =
        std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 16, size - 2);
    const std::size_t endLength =
        std::min<std::size_t>(static_cast<unsigned char>(input[1]) % 16, size - 2 - startLength);
    input.remove_prefix(2);
    const std::string_view start = input.substr(0, startLength);
    const std::string_view end = input.substr(startLength, endLength);
    const std::string_view buffer = input.substr(startLength + endLength);

    // Three cuts in a row, as the readers make them, so that a cut starting in
    // the middle of the text is covered too.
    std::string reference(buffer);
    std::string_view view = buffer;
    for (int cut = 0; cut < 3; ++cut) {
        const std::string_view result = CutBetween(view, start, end);
        const std::string expected = ReferenceCutBetween(reference, start, end);
        if (result != expected)
            Fail("result differs from the reference");
        if (view != reference)
            Fail("remainder differs from the reference");
        if (view.data() + view.size() != buffer.data() + buffer.size())
            Fail("view no longer ends where the buffer ends");
    }
    return 0;
}
