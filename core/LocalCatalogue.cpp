#include "LocalCatalogue.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include "AnsiText.h"
#include "AsciiCase.h"

namespace {

constexpr std::string_view kFileScheme = "file:";
constexpr std::size_t kBlock = std::size_t{1} << 20;

bool IsSlash(char c, PathStyle style)
{
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

bool IsDriveLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whole UTF-8 characters of one to four bytes, shortest forms only.
bool IsUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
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
    if (!rest.starts_with('/'))
        return std::nullopt;
    const bool local = host.empty() || AsciiEqualsNoCase(host, "localhost");
    if (!local && style == PathStyle::Posix)
        return std::nullopt;

    std::string path = PercentDecoded(rest);
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    if (!IsUtf8(path))
        path = AnsiToUtf8(path);
    if (style == PathStyle::Posix)
        return path;

    // "/D:/x" and the old "/D|/x" are the drive's; a share's server is the host.
    if (local && path.size() >= 3 && IsDriveLetter(path[1]) && (path[2] == ':' || path[2] == '|')) {
        path.erase(0, 1);
        path[1] = ':';
    } else if (!local) {
        path = "//" + std::string(host) + path;
    }
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

std::optional<std::string> LocalCatalogueFile(std::string_view address, PathStyle style)
{
    const std::string text = AnsiToUtf8(address);
    const std::string_view candidate = Trimmed(text);
    if (std::optional<std::string> path = FileUrlPath(candidate, style))
        return path;
    if (IsAbsolutePath(candidate, style))
        return std::string(candidate);
    return std::nullopt;
}

std::filesystem::path PathFromUtf8(std::string_view path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

LocalCatalogueFileReader::LocalCatalogueFileReader(const std::filesystem::path& path)
{
    const auto fail = [&](const std::string& reason) {
        const std::u8string name = std::filesystem::path(path).make_preferred().u8string();
        openFailure_ = "Cannot open file \"" + std::string(name.begin(), name.end()) + "\". " + reason;
    };
    // The kind of file first: opening a pipe would wait for a writer, and a
    // folder opens on some systems only to fail at the first read.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        fail(error.default_error_condition().message());
        return;
    }
    if (std::filesystem::is_directory(status)) {
        fail(SystemReason(std::errc::is_a_directory));
        return;
    }
    if (!std::filesystem::is_regular_file(status)) {
        fail("Not a regular file");
        return;
    }
    size_ = std::filesystem::file_size(path, error);
    if (error) {
        fail(error.default_error_condition().message());
        return;
    }
    if (size_ > kLocalCatalogueLimit) {
        fail(SystemReason(std::errc::file_too_large) + ": over 512 MiB");
        return;
    }
    errno = 0;
#ifdef _WIN32
    file_.reset(_wfopen(path.c_str(), L"rb"));
#else
    file_.reset(std::fopen(path.c_str(), "rb"));
#endif
    if (!file_) {
        const int reason = errno;
        fail(reason != 0 ? std::generic_category().message(reason) : std::string("cannot be opened"));
    }
}

std::optional<std::string> LocalCatalogueFileReader::ReadAll(const std::function<bool()>& cancelled)
{
    if (!file_)
        return std::nullopt;
    std::string bytes;
    // The size found at the opening, and a block more, so that the read that
    // meets the end finds it without growing the text.
    bytes.reserve(static_cast<std::size_t>(size_) + 1);
    std::vector<char> block(kBlock);
    for (;;) {
        if (cancelled && cancelled())
            return std::nullopt;
        const std::size_t read = std::fread(block.data(), 1, block.size(), file_.get());
        if (read == 0)
            break;
        if (bytes.size() + read > kLocalCatalogueLimit)
            return std::nullopt;
        bytes.append(block.data(), read);
    }
    if (std::ferror(file_.get()))
        return std::nullopt;
    file_.reset();
    return bytes;
}
