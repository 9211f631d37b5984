#include "LocalCatalogue.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <istream>
#include <system_error>

#include "AnsiText.h"
#include "AsciiCase.h"
#include "Utf8Bytes.h"
#include "Utf8Encode.h"

namespace {

constexpr std::string_view kFileScheme = "file:";

bool IsSlash(char c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool IsDriveLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Percent escapes decoded; a '%' that starts none stays as it is.
std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && AsciiHexDigit(text[i + 1]) >= 0 &&
            AsciiHexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(AsciiHexDigit(text[i + 1]) * 16 + AsciiHexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::string SystemReason(std::errc error)
{
    return std::make_error_code(error).message();
}

std::string ErrnoReason(int error, const char* otherwise)
{
    return error != 0 ? std::generic_category().message(error) : std::string(otherwise);
}

// Whether a host of a file address is a drive, as "file://C:/x" puts it.
bool IsDriveHost(std::string_view host)
{
    return host.size() == 2 && IsDriveLetter(host[0]) && (host[1] == ':' || host[1] == '|');
}

// A block, so that a cancel is asked often enough and a pipe's bytes are
// counted against the limit as they come.
constexpr std::size_t kBlock = std::size_t{1} << 20;

enum class ReadEnd
{
    Whole,
    TooLarge,
    Failed,
    Cancelled,
};

// Reads a source to its end: `readSome(at, count)` gives up to `count` bytes
// at `at` and 0 at the end. Room starts at `first` bytes and doubles as the
// bytes come, up to the limit; when the limit is full one byte more, read
// aside, tells whether the source ends there.
template <typename ReadSome>
ReadEnd ReadToEnd(ReadSome readSome, CatalogueMemory& memory, std::size_t first, std::uint64_t limit,
                  const std::function<bool()>& cancelled, std::size_t& used)
{
    const auto most = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX / 2));
    std::size_t capacity = std::min(std::max<std::size_t>(first, 1), most);
    char* data = memory.Grow(capacity, 0);
    used = 0;
    for (;;) {
        if (cancelled && cancelled())
            return ReadEnd::Cancelled;
        if (used == capacity) {
            if (capacity == most) {
                char beyond = 0;
                const std::optional<std::size_t> got = readSome(&beyond, 1);
                if (!got)
                    return ReadEnd::Failed;
                return *got == 0 ? ReadEnd::Whole : ReadEnd::TooLarge;
            }
            capacity = capacity > most / 2 ? most : capacity * 2;
            data = memory.Grow(capacity, used);
        }
        const std::optional<std::size_t> got = readSome(data + used, std::min(kBlock, capacity - used));
        if (!got)
            return ReadEnd::Failed;
        if (*got == 0)
            return ReadEnd::Whole;
        used += *got;
    }
}

class StringMemory final : public CatalogueMemory
{
public:
    explicit StringMemory(std::string& text) : text_(text) {}
    char* Grow(std::size_t capacity, std::size_t) override
    {
        text_.resize(capacity);
        return text_.data();
    }

private:
    std::string& text_;
};

std::string SizeText(std::uint64_t bytes)
{
    static constexpr struct
    {
        unsigned shift;
        const char* unit;
    } kUnits[] = {{30, " GiB"}, {20, " MiB"}, {10, " KiB"}};
    for (const auto& unit : kUnits) {
        if (bytes >= (std::uint64_t{1} << unit.shift) && bytes % (std::uint64_t{1} << unit.shift) == 0)
            return std::to_string(bytes >> unit.shift) + unit.unit;
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace

bool IsAbsolutePath(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return !path.empty() && path.front() == '/';
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSlash(path[2], style))
        return true;
    // A share: two slashes, then a server's name.
    return path.size() >= 3 && IsSlash(path[0], style) && IsSlash(path[1], style) && !IsSlash(path[2], style);
}

std::optional<std::string> FileUrlPath(std::string_view address, PathStyle style)
{
    if (address.size() < kFileScheme.size() ||
        !AsciiEqualsNoCase(address.substr(0, kFileScheme.size()), kFileScheme))
        return std::nullopt;
    std::string_view rest = address.substr(kFileScheme.size());
    if (const std::size_t end = rest.find_first_of("?#"); end != std::string_view::npos)
        rest = rest.substr(0, end);
    std::string_view host;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        host = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    // "file://C:/x": the drive stands where the host would, and browsers take
    // it as the drive's, as they do "file:///C:/x".
    std::string drive;
    if (style == PathStyle::Windows && IsDriveHost(host)) {
        drive = '/';
        drive += host;
        host = {};
    }
    if (!rest.starts_with('/') && drive.empty())
        return std::nullopt;
    const bool local = host.empty() || AsciiEqualsNoCase(host, "localhost");
    if (!local && style == PathStyle::Posix)
        return std::nullopt;

    // A share's server is the host; POSIX refused another machine's file above.
    std::string path = (local ? std::string() : "//" + std::string(host)) + drive + PercentDecoded(rest);
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    // A POSIX name is bytes: the escapes are those bytes, whatever they are.
    if (style == PathStyle::Posix)
        return path;
    if (!IsUtf8(path))
        path = AnsiToUtf8(path);
    // "/D:/x" and the old "/D|/x" are the drive's; "/D:x" names no folder of
    // the drive's, and stays as it is.
    if (local && path.size() >= 3 && IsDriveLetter(path[1]) && (path[2] == ':' || path[2] == '|') &&
        (path.size() == 3 || path[3] == '/')) {
        path.erase(0, 1);
        path[1] = ':';
        if (path.size() == 2) // the drive's root, not its current folder
            path += '/';
    }
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

std::optional<std::string> LocalCatalogueFile(std::string_view address, PathStyle style)
{
    const std::string_view candidate = Trimmed(address);
    if (std::optional<std::string> path = FileUrlPath(candidate, style))
        return path;
    // No name holds a zero byte.
    if (IsAbsolutePath(candidate, style) && candidate.find('\0') == std::string_view::npos)
        return std::string(candidate);
    return std::nullopt;
}

std::filesystem::path PathFromUtf8(std::string_view path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string ShownPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::filesystem::path shown = std::filesystem::path(path).make_preferred();
    try {
        const std::u8string name = shown.u8string();
        return std::string(name.begin(), name.end());
    } catch (const std::exception&) {
        // A lone surrogate: written unit by unit, then escaped as bytes.
        std::string name;
        for (const wchar_t unit : shown.native())
            AppendUtf8(name, static_cast<char16_t>(unit));
        return ShownAsUtf8(name);
    }
#else
    return ShownAsUtf8(path.native());
#endif
}

std::string TooLargeReason(std::uint64_t limit)
{
    return SystemReason(std::errc::file_too_large) + ": over " + SizeText(limit);
}

CatalogueFileReader::CatalogueFileReader(const std::filesystem::path& path, FileKinds kinds,
                                         std::uint64_t limit)
    : limit_(limit), path_(ShownPath(path))
{
    // The kind of file first: opening a pipe would wait for a writer, and a
    // folder opens on some systems only to fail at the first read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        failure_ = error.default_error_condition().message();
        return;
    }
    if (std::filesystem::is_directory(status)) {
        failure_ = SystemReason(std::errc::is_a_directory);
        return;
    }
    if (std::filesystem::is_regular_file(status)) {
        size_ = std::filesystem::file_size(path, error);
        if (error) {
            failure_ = error.default_error_condition().message();
            return;
        }
        if (*size_ > limit_) {
            failure_ = TooLargeReason(limit_);
            return;
        }
    } else if (kinds == FileKinds::RegularOnly) {
        failure_ = "Not a regular file";
        return;
    }
    errno = 0;
#ifdef _WIN32
    file_.reset(_wfopen(path.c_str(), L"rb"));
#else
    file_.reset(std::fopen(path.c_str(), "rb"));
#endif
    if (!file_) {
        failure_ = ErrnoReason(errno, "cannot be opened");
        return;
    }
    // Blocks go straight into the memory, not through a buffer of the stream.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

std::optional<std::size_t> CatalogueFileReader::ReadInto(CatalogueMemory& memory,
                                                         const std::function<bool()>& cancelled)
{
    if (!file_)
        return std::nullopt;
    std::FILE* const file = file_.get();
    const auto readSome = [file](char* at, std::size_t count) -> std::optional<std::size_t> {
        errno = 0;
        const std::size_t got = std::fread(at, 1, count, file);
        if (got == 0 && std::ferror(file))
            return std::nullopt;
        return got;
    };
    // A regular file's size and one byte more, so that the read that meets
    // the end finds it without growing the memory.
    const std::size_t first =
        size_ ? static_cast<std::size_t>(std::min<std::uint64_t>(*size_, SIZE_MAX / 2)) + 1 : kBlock;
    std::size_t used = 0;
    const ReadEnd end = ReadToEnd(readSome, memory, first, limit_, cancelled, used);
    const int error = errno;
    file_.reset();
    switch (end) {
    case ReadEnd::Whole:
        return used;
    case ReadEnd::TooLarge:
        failure_ = TooLargeReason(limit_);
        break;
    case ReadEnd::Failed:
        failure_ = ErrnoReason(error, "read error");
        break;
    case ReadEnd::Cancelled:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> CatalogueFileReader::ReadAll(const std::function<bool()>& cancelled)
{
    std::string text;
    StringMemory memory(text);
    const std::optional<std::size_t> size = ReadInto(memory, cancelled);
    if (!size)
        return std::nullopt;
    text.resize(*size);
    return text;
}

std::optional<std::size_t> ReadCatalogueStream(std::istream& in, CatalogueMemory& memory, std::uint64_t limit,
                                               std::string& failure)
{
    const auto readSome = [&in](char* at, std::size_t count) -> std::optional<std::size_t> {
        if (!in)
            return std::size_t{0};
        in.read(at, static_cast<std::streamsize>(count));
        if (in.bad())
            return std::nullopt;
        return static_cast<std::size_t>(in.gcount());
    };
    std::size_t used = 0;
    switch (ReadToEnd(readSome, memory, kBlock, limit, {}, used)) {
    case ReadEnd::Whole:
        return used;
    case ReadEnd::TooLarge:
        failure = TooLargeReason(limit);
        break;
    case ReadEnd::Failed:
    case ReadEnd::Cancelled:
        failure.clear(); // a stream tells no reason
        break;
    }
    return std::nullopt;
}
