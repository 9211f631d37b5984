// The integer conversion against a slow reading of its rules, and the three
// field conversions built on it. The whole input is the text.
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
    std::fprintf(stderr, "integer conversion: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (StrToInt(text) != ReferenceStrToInt(text))
        Fail("StrToInt differs from the reference");
    if (ValidDays(text) != ReferenceValidDays(text))
        Fail("ValidDays differs from the reference");
    if (FarmTypeName(text) != ReferenceFarmTypeName(text))
        Fail("FarmTypeName differs from the reference");
    if (PastureTypeName(text) != ReferencePastureTypeName(text))
        Fail("PastureTypeName differs from the reference");
    return 0;
}
