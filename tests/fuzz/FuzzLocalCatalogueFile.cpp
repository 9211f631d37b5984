// The address box's rule and the file address's path, for both kinds of
// system: whatever the text, no crash, and a path only of the shapes the
// system can open. The input is the typed text, and also the bytes of a name
// that every escape of a file address spells.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "LocalCatalogue.h"
#include "Utf8Bytes.h"

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "LocalCatalogueFile: %s\n", what);
    std::abort();
}

// Every byte as an escape, as a file manager writes a name it must not
// leave as it is.
std::string Escaped(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        escaped += '%';
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 15];
    }
    return escaped;
}

// A text that the address box takes as it stands: no blank or quote at
// either end.
bool Bare(std::string_view text)
{
    const auto edge = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
    return text.empty() || (!edge(text.front()) && !edge(text.back()));
}

// A path either function gives: no zero byte; on POSIX absolute; on Windows
// Unicode, and a file address's path with the system's separators, rooted on
// a drive, a share or the current drive.
void CheckPath(const std::string& path, PathStyle style, bool fromAddress)
{
    if (path.find('\0') != std::string::npos)
        Fail("a zero byte in a path");
    if (style == PathStyle::Posix) {
        if (!IsAbsolutePath(path, style))
            Fail("a POSIX path that is not absolute");
        return;
    }
    if (fromAddress) {
        if (path.find('/') != std::string::npos)
            Fail("a forward slash in a Windows path from a file address");
        if (!IsUtf8(path))
            Fail("a Windows path from a file address that is not UTF-8");
        if (!IsAbsolutePath(path, style) && !path.starts_with('\\'))
            Fail("a Windows path from a file address that has no root");
    } else if (!IsAbsolutePath(path, style) && !path.starts_with('\\')) {
        Fail("a Windows path that has no root");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool hasZero = text.find('\0') != std::string_view::npos;
    for (const PathStyle style : {PathStyle::Posix, PathStyle::Windows}) {
        const std::optional<std::string> fromAddress = FileUrlPath(text, style);
        if (fromAddress)
            CheckPath(*fromAddress, style, true);
        const std::optional<std::string> file = LocalCatalogueFile(text, style);
        if (file)
            CheckPath(*file, style, false);
        if (fromAddress && Bare(text) && file != fromAddress)
            Fail("a file address that the address box reads otherwise");

        // The input as the name a file address spells, all of it escaped:
        // its bytes as they stand on POSIX, its text with the system's
        // separators on Windows; blanks and quotes round it change nothing.
        if (hasZero)
            continue;
        if (style == PathStyle::Posix) {
            const std::string address = "file:///" + Escaped(text);
            if (FileUrlPath(address, style) != "/" + std::string(text))
                Fail("a POSIX name's escaped bytes read otherwise");
            if (LocalCatalogueFile(" \t\"" + address + "\"\t ", style) != "/" + std::string(text))
                Fail("blanks or quotes round a file address change its path");
        } else if (IsUtf8(text)) {
            std::string expected = "C:\\" + std::string(text);
            for (char& c : expected) {
                if (c == '/')
                    c = '\\';
            }
            if (FileUrlPath("file:///C:/" + Escaped(text), style) != expected)
                Fail("a Windows name's escaped text read otherwise");
            if (FileUrlPath("file://C:/" + Escaped(text), style) != expected)
                Fail("a drive where the host would be is not the drive");
        }
    }
    return 0;
}
