#include "CatalogueSource.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

#include "AnsiText.h"
#include "CatalogueSteps.h"
#include "LocalCatalogue.h"
#include "MyHttp.h"
#include "Utf8Bytes.h"

namespace {

// A path as the command line gives it, UTF-8; on Windows the narrow file
// functions would read it in the ANSI code page, so it goes by its wide form.
std::filesystem::path FilePath(const std::string& path)
{
#ifdef _WIN32
    try {
        return PathFromUtf8(path);
    } catch (const std::exception&) {
        // Not UTF-8: as the system's code page has it.
    }
#endif
    return std::filesystem::path(path);
}

SourceText Failure(std::string failure)
{
    SourceText result;
    result.failure = std::move(failure);
    return result;
}

// What a source that could not be read says: which, and why; a source over
// the limit also how to raise it.
std::string CannotRead(const std::string& source, const std::string& reason, std::uint64_t maxSize)
{
    std::string text = "cannot read " + source;
    if (!reason.empty())
        text += ": " + reason;
    if (reason == TooLargeReason(maxSize))
        text += " (--max-size)";
    return text;
}

// Whatever the file is (a pipe or a device has no size), up to maxSize bytes.
SourceText ReadFile(const std::string& path, std::uint64_t maxSize)
{
    CatalogueFileReader reader(FilePath(path), FileKinds::Any, maxSize);
    InputBuffer read;
    const std::optional<std::size_t> size = reader.ReadInto(read);
    if (!size)
        return Failure(CannotRead(ShownAsUtf8(path), reader.Failure(), maxSize));
    return SourceText(std::move(read), *size);
}

SourceText ReadStream(std::istream& in, std::uint64_t maxSize)
{
    InputBuffer read;
    std::string reason;
    const std::optional<std::size_t> size = ReadCatalogueStream(in, read, maxSize, reason);
    if (!size)
        return Failure(CannotRead("standard input", reason, maxSize));
    return SourceText(std::move(read), *size);
}

// The address goes out as a load sends the address box, in code page 936;
// the command line checked that it can (AddressProblem).
SourceText Fetch(const std::string& address, std::uint64_t maxSize)
{
    HttpLimits limits = TMyHttp::DefaultLimits();
    limits.body = maxSize;
    TMyHttp http(nullptr, limits);
    std::string body = http.GetPage(Utf8ToAnsi(address));
    const FetchError& error = http.LastError();
    if (error.failure != FetchFailure::None)
        return Failure("cannot download " + address + ": " + (error.text.empty() ? "failed" : error.text));
    return SourceText(std::move(body));
}

SourceText ReadSource(const std::string& source, std::istream& in, std::uint64_t maxSize)
{
    // Any scheme goes to the fetcher, which names the failure of one it cannot
    // fetch ("https://..."), rather than looking for a file of that name.
    // A file address is read as the file it names, by the address box's rule.
    if (const std::optional<std::string> path = FileUrlPath(source))
        return ReadFile(*path, maxSize);
    if (IsAddress(source))
        return Fetch(source, maxSize);
    if (source == "-")
        return ReadStream(in, maxSize);
    return ReadFile(source, maxSize);
}

// Why the load's conversion rejected a farm text, from its bytes as they
// came: a character beyond the code page's reach (four UTF-8 bytes, which the
// text cannot hold) is told apart from bytes that are no UTF-8.
std::string RejectionReason(std::string_view original, std::size_t offset)
{
    for (std::size_t i = 0; i < original.size();) {
        const std::optional<Utf8Character> character = DecodeUtf8(original.substr(i));
        if (!character)
            break;
        if (character->length == 4) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character->value));
            return "the farm catalogue holds " + std::string(original.substr(i, 4)) + " (" + code +
                   ") at byte offset " + std::to_string(offset + i) +
                   ", a character that its code page 936 text cannot hold";
        }
        i += character->length;
    }
    return "the farm catalogue is not valid UTF-8";
}

// The load's conversion (PrepareCatalogueText), a piece at a time where the
// text lies: each piece ends before an ASCII byte, where no character can be
// cut, and is kept until it converted, so that a rejection can say why. A
// farm text has ASCII every few dozen bytes; a piece without any for a
// megabyte is no farm text, and is not kept: it is only said to be no UTF-8.
std::optional<std::size_t> PrepareFarmText(std::span<char> bytes, std::string& reason)
{
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    constexpr std::size_t kKeptLimit = std::size_t{1} << 20;
    std::string kept;
    std::size_t written = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = std::min(at + kPiece, bytes.size());
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80)
            ++end;
        const std::span<char> piece = bytes.subspan(at, end - at);
        if (piece.size() <= kKeptLimit)
            kept.assign(piece.data(), piece.size());
        else
            kept.clear();
        const std::optional<std::size_t> converted = PrepareCatalogueText(CatalogueKind::Farm, piece);
        if (!converted) {
            reason = RejectionReason(kept, at);
            return std::nullopt;
        }
        std::memmove(bytes.data() + written, piece.data(), *converted);
        written += *converted;
        at = end;
    }
    return written;
}

// The window reads a catalogue on its user-interface thread and lets pending
// events run between records; here there are none.
void NoEvents() {}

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

std::string AddressProblem(const std::string& address)
{
    if (!IsUtf8(address))
        return "the address '" + ShownAsUtf8(address) + "' is not UTF-8 text";
    const std::string ansi = Utf8ToAnsi(address);
    if (AnsiToUtf8(ansi) != address)
        return "the address '" + address +
               "' has a character that code page 936 lacks, which a load cannot send";
    return {};
}

std::string_view SourceText::Text() const
{
    if (const Read* read = std::get_if<Read>(&bytes_))
        return {read->buffer.Data(), read->size};
    return std::get<std::string>(bytes_);
}

std::span<char> SourceText::Bytes()
{
    if (Read* read = std::get_if<Read>(&bytes_))
        return {read->buffer.Data(), read->size};
    return std::get<std::string>(bytes_);
}

void SourceText::Truncate(std::size_t size)
{
    if (Read* read = std::get_if<Read>(&bytes_))
        read->size = std::min(read->size, size);
    else
        std::get<std::string>(bytes_).resize(std::min(std::get<std::string>(bytes_).size(), size));
}

SourceText ReadCatalogueText(CatalogueKind kind, const std::string& source, std::istream& in,
                             std::uint64_t maxSize)
{
    SourceText loaded = ReadSource(source, in, maxSize);
    if (!loaded.failure.empty() || kind != CatalogueKind::Farm)
        return loaded;
    // Only a farm text is converted, and only a farm text can be rejected.
    std::string reason;
    const std::optional<std::size_t> prepared = PrepareFarmText(loaded.Bytes(), reason);
    if (!prepared)
        return Failure((source == "-" ? std::string("standard input") : source) + ": " + reason);
    loaded.Truncate(*prepared);
    return loaded;
}

void ForEachCatalogueRow(CatalogueKind kind, std::string_view text,
                         const std::function<void(CatalogueRow)>& addRow)
{
    ReadCatalogueRows(kind, text, NoEvents, addRow);
}
