#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CatalogueLimit.h"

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

// Whether a UTF-8 text is an absolute path: "/..." on POSIX; "X:\...",
// "X:/..." or a share "\\server\..." ("//server/...") on Windows, where a
// path rooted on the current drive ("\x") or relative to a drive's current
// folder ("X:x") is not absolute.
bool IsAbsolutePath(std::string_view path, PathStyle style = kHostPathStyle);

// The path a file address names on this machine: "file:///home/x/a.xml"
// and "file://localhost/home/x/a.xml" name "/home/x/a.xml";
// "file:///D:/下载/a.xml" and, as browsers read it, "file://D:/下载/a.xml"
// name "D:\下载\a.xml", and "file://server/share/a.xml" the share
// "\\server\share\a.xml" on Windows. On POSIX a name is bytes, and the
// escapes are its bytes as they stand, UTF-8 or not. On Windows a name is
// Unicode: the escapes are read as UTF-8, as browsers and file managers write
// them, or as code page 936 bytes when they are not UTF-8, and the path is
// UTF-8. A query or fragment is no part of the path. Nothing when the text is
// not a file address (its scheme, letter case aside, is "file"), names
// another machine's file on POSIX, or holds a zero byte, escaped or not,
// which no path can.
std::optional<std::string> FileUrlPath(std::string_view address, PathStyle style = kHostPathStyle);

// The address box's rule. `address` is the box's text in UTF-8. Gives the
// path of the catalogue file it names, an absolute path or a file address
// (FileUrlPath), or nothing for any other text, which is fetched as an
// address, as is a text with a zero byte, which no path can hold. Blanks
// around the text and one pair of double quotes round it (Explorer's "Copy
// as path" adds them) are no part of the path.
std::optional<std::string> LocalCatalogueFile(std::string_view address, PathStyle style = kHostPathStyle);

// A path as FileUrlPath and LocalCatalogueFile give it, as the system's file
// functions take it: by its wide form on Windows, whose narrow functions would
// read it in the ANSI code page; byte for byte on POSIX, where a name need not
// be UTF-8.
std::filesystem::path PathFromUtf8(std::string_view path);

// A path as a message shows it, in UTF-8: a byte of a POSIX name that is no
// UTF-8 is written as \xNN.
std::string ShownPath(const std::filesystem::path& path);

// Where a reading puts a catalogue's bytes: memory grown as the reading
// needs, the bytes read so far kept.
class CatalogueMemory
{
public:
    // Room for at least `capacity` bytes, the first `keep` of them kept;
    // gives where they start. Throws std::bad_alloc.
    virtual char* Grow(std::size_t capacity, std::size_t keep) = 0;

protected:
    ~CatalogueMemory() = default;
};

// Which files a reader opens.
enum class FileKinds
{
    // The window's: a device or a pipe has no end it could wait for.
    RegularOnly,
    // velkor-catalogue's: also a device, a pipe, /dev/stdin; not a folder.
    Any,
};

// The one reader of a catalogue file, for the window and velkor-catalogue.
// Opening looks at what the file is before reading a byte of it. Whatever the
// file is, reading stops at `limit` bytes: a regular file larger than that
// fails at the opening, a device or a pipe once it has given one byte more.
class CatalogueFileReader final
{
public:
    explicit CatalogueFileReader(const std::filesystem::path& path, FileKinds kinds = FileKinds::RegularOnly,
                                 std::uint64_t limit = kCatalogueLimit);

    // The path as messages show it (ShownPath), with the system's separators.
    const std::string& Path() const { return path_; }
    // Why the file could not be opened or read, as the system words it; ""
    // while nothing failed. After the construction it says whether the file
    // opened.
    const std::string& Failure() const { return failure_; }

    // Reads the file to its end into `memory`: the number of bytes, or
    // nothing when it could not be opened, a read fails, it holds more than
    // the limit (Failure() says which), or cancelled() says so (asked between
    // blocks; Failure() stays "").
    std::optional<std::size_t> ReadInto(CatalogueMemory& memory, const std::function<bool()>& cancelled = {});
    // The same into a string of its own.
    std::optional<std::string> ReadAll(const std::function<bool()>& cancelled = {});

private:
    struct Closer
    {
        void operator()(std::FILE* file) const noexcept { std::fclose(file); }
    };

    std::unique_ptr<std::FILE, Closer> file_;
    std::uint64_t limit_;
    std::optional<std::uint64_t> size_; // a regular file's, at the opening
    std::string path_;
    std::string failure_;
};

// A stream read so, standard input: the number of bytes in `memory`, or
// nothing when a read fails (`failure` then empty: a stream tells no reason)
// or the stream holds more than `limit` bytes (`failure` says so).
std::optional<std::size_t> ReadCatalogueStream(std::istream& in, CatalogueMemory& memory, std::uint64_t limit,
                                               std::string& failure);

// The reason a source over `limit` fails with: "File too large: over 512 MiB".
std::string TooLargeReason(std::uint64_t limit);
