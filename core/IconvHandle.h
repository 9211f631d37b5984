#pragma once

#include <iconv.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// An iconv conversion descriptor that closes itself.
struct IconvCloser
{
    void operator()(iconv_t cd) const noexcept { iconv_close(cd); }
};

using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Opens a descriptor from `from` to `to`; throws when the C library has no such
// conversion (its converter modules are missing).
inline IconvHandle OpenIconv(const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
    return IconvHandle(cd);
}

// Converts a short text (one character, as the tables are built) as a whole:
// nothing when the converter stops early or the result would not fit.
inline std::optional<std::string> ConvertWhole(iconv_t cd, std::string_view input)
{
    std::string source(input);
    char buffer[64];
    char* in = source.data();
    std::size_t inLeft = source.size();
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    if (iconv(cd, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(buffer, out);
}
