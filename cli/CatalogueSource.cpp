#include "CatalogueSource.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <istream>
#include <memory>
#include <system_error>

#include "MyHttp.h"

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// A path as the command line gives it, UTF-8; on Windows the narrow file
// functions would read it in the ANSI code page, so it goes by its wide form.
std::filesystem::path FilePath(const std::string& path)
{
#ifdef _WIN32
    try {
        return std::filesystem::path(std::u8string(path.begin(), path.end()));
    } catch (const std::exception&) {
        // Not UTF-8: as the system's code page has it.
    }
#endif
    return std::filesystem::path(path);
}

std::FILE* OpenForReading(const std::filesystem::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

std::string ErrnoText(int error)
{
    return error != 0 ? std::generic_category().message(error) : std::string("read error");
}

constexpr std::size_t kFirstCapacity = std::size_t{1} << 20;

// Reads into a buffer that doubles as needed, whatever the file is (a pipe or
// device has no size).
SourceText ReadFile(const std::string& path)
{
    SourceText result;
    errno = 0;
    const std::filesystem::path filePath = FilePath(path);
    const std::unique_ptr<std::FILE, FileCloser> file(OpenForReading(filePath));
    if (!file) {
        result.failure = "cannot read " + path + ": " + ErrnoText(errno);
        return result;
    }
    // A regular file's size is known: one byte more lets the read that meets
    // the end find it without growing the buffer.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(filePath, sizeError);
    result.read.Grow(!sizeError && size < SIZE_MAX / 2 ? static_cast<std::size_t>(size) + 1 : kFirstCapacity,
                     0);
    std::size_t& used = result.readSize;
    for (;;) {
        if (used == result.read.Capacity())
            result.read.Grow(used * 2, used);
        errno = 0;
        const std::size_t read =
            std::fread(result.read.Data() + used, 1, result.read.Capacity() - used, file.get());
        used += read;
        if (read == 0) {
            // A directory opens on some systems and fails on the first read.
            if (std::ferror(file.get())) {
                const int error = errno;
                result = SourceText();
                result.failure = "cannot read " + path + ": " + ErrnoText(error);
                return result;
            }
            break;
        }
    }
    return result;
}

SourceText ReadStream(std::istream& in)
{
    SourceText result;
    result.read.Grow(kFirstCapacity, 0);
    std::size_t& used = result.readSize;
    while (in) {
        if (used == result.read.Capacity())
            result.read.Grow(used * 2, used);
        in.read(result.read.Data() + used, static_cast<std::streamsize>(result.read.Capacity() - used));
        used += static_cast<std::size_t>(in.gcount());
    }
    if (in.bad()) {
        result = SourceText();
        result.failure = "cannot read standard input";
    }
    return result;
}

SourceText Fetch(const std::string& address)
{
    SourceText result;
    TMyHttp http;
    result.fetched = http.GetPage(address);
    const FetchError& error = http.LastError();
    if (error.failure != FetchFailure::None) {
        result.fetched.clear();
        result.failure = "cannot download " + address + ": " + (error.text.empty() ? "failed" : error.text);
    }
    return result;
}

bool IsSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

} // namespace

bool IsAddress(const std::string& source)
{
    const std::size_t separator = source.find("://");
    if (separator == std::string::npos || separator == 0)
        return false;
    for (std::size_t i = 0; i < separator; ++i) {
        if (!IsSchemeCharacter(source[i]))
            return false;
    }
    return true;
}

SourceText ReadSource(const std::string& source, std::istream& in)
{
    // Any scheme goes to the fetcher, which names the failure of one it cannot
    // fetch ("https://..."), rather than looking for a file of that name.
    if (IsAddress(source))
        return Fetch(source);
    if (source == "-")
        return ReadStream(in);
    return ReadFile(source);
}
