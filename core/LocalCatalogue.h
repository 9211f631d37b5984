#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A catalogue kept as a file on this machine: which address text names one,
// and reading it. Players keep catalogues as files (the old one beside the
// new, one passed round in a chat group, one whose server has gone), so the
// window's address box and velkor-catalogue take a file wherever they take an
// address, by the one rule here.

// How the paths of a system look. The rule is written for both, so that
// either is tested on any host.
enum class PathStyle
{
    Posix,
    Windows,
};

#ifdef _WIN32
inline constexpr PathStyle kHostPathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kHostPathStyle = PathStyle::Posix;
#endif

// No catalogue comes near it (a real one is about 1 MB), and a file beyond it
// is not one: reading it would only fill the memory.
inline constexpr std::uintmax_t kLocalCatalogueLimit = std::uintmax_t{512} << 20;

// Whether a UTF-8 text is an absolute path: "/..." on POSIX; "X:\...",
// "X:/..." or a share "\\server\..." ("//server/...") on Windows, where a
// path rooted on the current drive ("\x") or relative to a drive's current
// folder ("X:x") is not absolute.
bool IsAbsolutePath(std::string_view path, PathStyle style = kHostPathStyle);

// The UTF-8 path a file address names on this machine: "file:///home/x/a.xml"
// and "file://localhost/home/x/a.xml" name "/home/x/a.xml";
// "file:///D:/下载/a.xml" names "D:\下载\a.xml" and "file://server/share/a.xml"
// the share "\\server\share\a.xml" on Windows. Percent escapes are decoded as
// UTF-8, as browsers and file managers write them, or as code page 936 bytes
// when they are not UTF-8; a query or fragment is no part of the path.
// Nothing when the text is not a file address (its scheme, letter case aside,
// is "file"), names another machine's file on POSIX, or holds an escaped zero
// byte, which no path can.
std::optional<std::string> FileUrlPath(std::string_view address, PathStyle style = kHostPathStyle);

// The address box's rule. `address` is the box's text in code page 936. Gives
// the UTF-8 path of the catalogue file it names, an absolute path or a file
// address, or nothing for any other text, which is fetched as an address.
// Blanks around the text and one pair of double quotes round it (Explorer's
// "Copy as path" adds them) are no part of the path.
std::optional<std::string> LocalCatalogueFile(std::string_view address, PathStyle style = kHostPathStyle);

// A UTF-8 path as the system's file functions take it: by its wide form on
// Windows, whose narrow functions would read it in the ANSI code page.
std::filesystem::path PathFromUtf8(std::string_view path);

// One catalogue file, opened for reading. Opening looks at what the file is
// before reading a byte of it: a folder, a device or a pipe, a missing or
// refused file and a file over kLocalCatalogueLimit each give a failure
// naming the file and the reason.
class LocalCatalogueFileReader final
{
public:
    explicit LocalCatalogueFileReader(const std::filesystem::path& path);

    // "" once the file is open; otherwise 'Cannot open file "<path>". <reason>'
    // in UTF-8, the reason as the system words it.
    const std::string& OpenFailure() const { return openFailure_; }

    // The file's bytes to its end, or nothing when it could not be opened, a
    // read fails, it grows past kLocalCatalogueLimit meanwhile, or cancelled()
    // says so (asked between blocks).
    std::optional<std::string> ReadAll(const std::function<bool()>& cancelled);

private:
    struct Closer
    {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, Closer> file_;
    std::uintmax_t size_ = 0;
    std::string openFailure_;
};
