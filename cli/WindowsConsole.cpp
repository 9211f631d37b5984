/*
 * Each output stream is tested once, at construction: a console gets its own stream, whose buffer
 * passes whole characters to WriteToConsole for conversion to UTF-16, while anything else falls
 * back to std::cout or std::cerr in binary mode. Arguments go the other way, from UTF-16 to UTF-8.
 */
#include "WindowsConsole.h"

#include <algorithm>
#include <iostream>
#include <string_view>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include "Utf8CharacterBuffer.h"

namespace {

// WriteConsoleW takes a limited amount at a time on older systems.
constexpr int kConsoleChunk = 8192;

// A file or pipe has a valid handle too, but GetConsoleMode fails on it, which tells them apart.
bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

std::wstring Utf8ToWide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    // The first call only measures and the second fills; with the length passed explicitly, no
    // terminating null is counted.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), wide);
    return text;
}

std::string WideToUtf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), bytes, nullptr, nullptr);
    return text;
}

bool WriteToConsole(HANDLE console, std::string_view utf8)
{
    const std::wstring text = Utf8ToWide(utf8);
    std::size_t done = 0;
    while (done < text.size()) {
        // With 8193 units left and a pair at offsets 8191 and 8192 from `done`, count drops to
        // 8191 and the pair opens the next chunk.
        auto count = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, kConsoleChunk));
        // Never the two halves of a surrogate pair apart.
        if (done + count < text.size() && IS_HIGH_SURROGATE(text[done + count - 1]))
            --count;
        DWORD written = 0;
        // Zero units written counts as failure, since the loop would otherwise never advance.
        if (!WriteConsoleW(console, text.data() + done, count, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

struct LocalFreer
{
    void operator()(LPWSTR* arguments) const noexcept { LocalFree(arguments); }
};

} // namespace

struct WindowsConsole::ConsoleStream
{
    explicit ConsoleStream(HANDLE console)
        : buffer([console](std::string_view utf8) { return WriteToConsole(console, utf8); }, true),
          stream(&buffer)
    {}

    // Declared before the stream that points to it, so it outlives it; its destructor then hands
    // on whatever was never flushed.
    Utf8CharacterBuffer buffer;
    std::ostream stream;
};

WindowsConsole::WindowsConsole()
{
    // Bytes in and out as they are: a catalogue from standard input, the
    // CR LF of csv and the rows written to a file or pipe.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (IsConsole(out))
        out_ = std::make_unique<ConsoleStream>(out);
    if (IsConsole(err))
        err_ = std::make_unique<ConsoleStream>(err);
}

WindowsConsole::~WindowsConsole() = default;

std::ostream& WindowsConsole::Out()
{
    return out_ ? out_->stream : std::cout;
}

std::ostream& WindowsConsole::Err()
{
    return err_ ? err_->stream : std::cerr;
}

std::vector<std::string> WideCommandLineArguments()
{
    int count = 0;
    // The array and its strings are one block, freed by a single LocalFree; a null result gives an
    // empty list.
    const std::unique_ptr<LPWSTR, LocalFreer> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> result;
    for (int i = 1; arguments && i < count; ++i)
        result.push_back(WideToUtf8(arguments.get()[i]));
    return result;
}
