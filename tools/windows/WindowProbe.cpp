// Waits up to 30 s for the program's window, found by its caption, and prints
// the size of its client area as "<width>x<height>". Exit code 1 when no such
// window appears. The Windows stage (run_windows_tests.sh beside it) builds it
// with mingw-w64 and runs it under wine next to the unpacked VelkorHelp.exe.

#include <cstdio>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

int main()
{
    const wchar_t* const caption = L"Velkor\u519c\u7267\u573a\u88c5\u9970\u52a9\u624b - Morvane\u793e\u533a";
    for (int tries = 0; tries < 300; ++tries) {
        if (HWND window = FindWindowW(nullptr, caption)) {
            RECT client{};
            if (IsWindowVisible(window) && GetClientRect(window, &client)) {
                std::printf("%ldx%ld\n", client.right - client.left, client.bottom - client.top);
                return 0;
            }
        }
        Sleep(100);
    }
    std::fprintf(stderr, "no visible window captioned as the program's\n");
    return 1;
}
