#pragma once

#include <iconv.h>

#include <memory>
#include <stdexcept>
#include <string>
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
