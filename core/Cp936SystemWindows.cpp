#include "Cp936System.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

namespace {

constexpr UINT kCodePage = 936;

// One code unit through WideCharToMultiByte with `flags`; nothing when the
// system wrote its default character instead.
std::optional<std::string> Encode(char16_t unit, DWORD flags)
{
    const wchar_t wide = static_cast<wchar_t>(unit);
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int written =
        WideCharToMultiByte(kCodePage, flags, &wide, 1, bytes, sizeof bytes, nullptr, &usedDefault);
    if (written <= 0 || usedDefault)
        return std::nullopt;
    return std::string(bytes, static_cast<std::size_t>(written));
}

} // namespace

struct Cp936System::State
{
};

Cp936System::Cp936System()
{
    if (!IsValidCodePage(kCodePage))
        throw std::runtime_error("the system has no code page 936");
}

Cp936System::~Cp936System() = default;

std::optional<std::string> Cp936System::exact(char16_t unit) const
{
    return Encode(unit, WC_NO_BEST_FIT_CHARS);
}

// The standard conversion with no flags: the system's best-fit table where
// it has an entry.
std::optional<std::string> Cp936System::lookAlike(char16_t unit) const
{
    return Encode(unit, 0);
}

std::optional<char16_t> Cp936System::decode(std::string_view bytes) const
{
    wchar_t wide[2];
    const int written = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), wide, 2);
    if (written != 1)
        return std::nullopt;
    return static_cast<char16_t>(wide[0]);
}
