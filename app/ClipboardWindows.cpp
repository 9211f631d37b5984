#include "ClipboardWindows.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include <QString>

#include "AnsiTextQt.h"

namespace {

constexpr const char* kCannotOpen = "Cannot open clipboard";

// The locale of the code page 936 text: Chinese (PRC).
constexpr LCID kChinesePrc = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);

class ClipboardLock final
{
public:
    explicit ClipboardLock(HWND owner) : open_(OpenClipboard(owner) != 0) {}
    ~ClipboardLock()
    {
        if (open_)
            CloseClipboard();
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

    bool isOpen() const { return open_; }

private:
    bool open_;
};

struct GlobalFreeDeleter
{
    void operator()(void* memory) const noexcept { GlobalFree(memory); }
};

using GlobalMemory = std::unique_ptr<void, GlobalFreeDeleter>;

// A movable block holding a copy of `size` bytes, as the clipboard takes data.
GlobalMemory GlobalCopy(const void* data, std::size_t size)
{
    GlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory)
        throw std::bad_alloc();
    void* bytes = GlobalLock(memory.get());
    if (!bytes)
        throw std::bad_alloc();
    std::memcpy(bytes, data, size);
    GlobalUnlock(memory.get());
    return memory;
}

struct ClipboardEntry
{
    UINT format;
    GlobalMemory memory;
};

class MessageOnlyWindow final
{
public:
    MessageOnlyWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr))
    {}
    ~MessageOnlyWindow()
    {
        if (window_)
            DestroyWindow(window_);
    }
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    HWND get() const { return window_; }

private:
    HWND window_;
};

} // namespace

HWND ClipboardOwnerWindow()
{
    // Made on the user-interface thread at the first copy; every copy runs there.
    static const MessageOnlyWindow window;
    return window.get();
}

// Windows makes Unicode out of CF_TEXT with the code page of the input
// language active at the copy, which turns the Chinese text into mojibake
// under any other keyboard. So the copy names its own Unicode text, the one
// the window shows, and its locale, beside the code page 936 bytes that
// programs reading CF_TEXT take as they are.
void PutOnClipboard(const std::string& ansi, ClipboardDataSetter setData)
{
    const QString unicode = FromAnsi(ansi);
    std::array<ClipboardEntry, 3> entries{{
        {CF_TEXT, GlobalCopy(ansi.c_str(), ansi.size() + 1)},
        {CF_UNICODETEXT,
         GlobalCopy(unicode.utf16(), (static_cast<std::size_t>(unicode.size()) + 1) * sizeof(char16_t))},
        {CF_LOCALE, GlobalCopy(&kChinesePrc, sizeof kChinesePrc)},
    }};
    const ClipboardLock lock(ClipboardOwnerWindow());
    if (!lock.isOpen())
        throw std::runtime_error(kCannotOpen);
    EmptyClipboard();
    for (ClipboardEntry& entry : entries) {
        // A refusal must reach the user as the error, never as a success
        // status, and leaves no half of the copy behind.
        if (!setData(entry.format, entry.memory.get())) {
            EmptyClipboard();
            throw std::runtime_error(kCannotOpen);
        }
        // Once accepted, the memory belongs to the clipboard.
        entry.memory.release();
    }
}

void PutOnClipboard(const std::string& ansi)
{
    PutOnClipboard(ansi, &SetClipboardData);
}
