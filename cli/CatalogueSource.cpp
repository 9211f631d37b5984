#include "CatalogueSource.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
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

std::string ErrnoText(int error)
{
    return error != 0 ? std::generic_category().message(error) : std::string("read error");
}

// Reads into a buffer that doubles as needed, whatever the file is (a pipe or
// device has no size).
SourceText ReadFile(const std::string& path)
{
    SourceText result;
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        result.failure = "cannot read " + path + ": " + ErrnoText(errno);
        return result;
    }
    // A regular file's size is known: one byte more lets the read that meets
    // the end find it without growing the buffer.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    std::string& text = result.text;
    std::size_t used = 0;
    text.resize(!sizeError && size < SIZE_MAX / 2 ? static_cast<std::size_t>(size) + 1
                                                  : std::size_t{1} << 20);
    for (;;) {
        if (used == text.size())
            text.resize(text.size() * 2);
        errno = 0;
        const std::size_t read = std::fread(text.data() + used, 1, text.size() - used, file.get());
        used += read;
        if (read == 0) {
            // A directory opens on some systems and fails on the first read.
            if (std::ferror(file.get())) {
                result.text.clear();
                result.failure = "cannot read " + path + ": " + ErrnoText(errno);
                return result;
            }
            break;
        }
    }
    text.resize(used);
    return result;
}

SourceText ReadStream(std::istream& in)
{
    SourceText result;
    std::string& text = result.text;
    std::size_t used = 0;
    text.resize(std::size_t{1} << 20);
    while (in) {
        if (used == text.size())
            text.resize(text.size() * 2);
        in.read(text.data() + used, static_cast<std::streamsize>(text.size() - used));
        used += static_cast<std::size_t>(in.gcount());
    }
    if (in.bad()) {
        result.text.clear();
        result.failure = "cannot read standard input";
        return result;
    }
    text.resize(used);
    return result;
}

SourceText Fetch(const std::string& address)
{
    SourceText result;
    TMyHttp http;
    result.text = http.GetPage(address);
    const FetchError& error = http.LastError();
    if (error.failure != FetchFailure::None) {
        result.text.clear();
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
