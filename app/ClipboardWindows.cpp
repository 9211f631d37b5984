#include "ClipboardWindows.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

constexpr const char* kCannotOpen = "Cannot open clipboard";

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

void PutOnClipboard(const std::string& ansi, ClipboardDataSetter setData)
{
    const ClipboardLock lock(ClipboardOwnerWindow());
    if (!lock.isOpen())
        throw std::runtime_error(kCannotOpen);
    std::unique_ptr<void, GlobalFreeDeleter> memory(GlobalAlloc(GMEM_MOVEABLE, ansi.size() + 1));
    if (!memory)
        throw std::bad_alloc();
    void* bytes = GlobalLock(memory.get());
    if (!bytes)
        throw std::bad_alloc();
    std::memcpy(bytes, ansi.c_str(), ansi.size() + 1);
    GlobalUnlock(memory.get());
    EmptyClipboard();
    // Once accepted, the memory belongs to the clipboard. A refusal leaves the
    // clipboard empty, which the user must learn: no success status follows.
    if (!setData(CF_TEXT, memory.get()))
        throw std::runtime_error(kCannotOpen);
    memory.release();
}

void PutOnClipboard(const std::string& ansi)
{
    PutOnClipboard(ansi, &SetClipboardData);
}
