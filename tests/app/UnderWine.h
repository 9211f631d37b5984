#pragma once

// Whether the Windows program runs under wine rather than on Windows itself,
// for the few checks that wine answers differently from Windows; each skip
// says why.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

inline bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}
#else
inline bool UnderWine()
{
    return false;
}
#endif
