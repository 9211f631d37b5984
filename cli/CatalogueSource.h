#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "CatalogueLimit.h"
#include "CatalogueRow.h"
#include "InputBuffer.h"

// The bytes of a catalogue, or why there are none: a download's body, or the
// bytes of a file or standard input in memory of their own (InputBuffer).
class SourceText final
{
public:
    std::string failure; // empty on success; one line saying what failed and why

    SourceText() = default;
    explicit SourceText(std::string fetched) : bytes_(std::move(fetched)) {}
    SourceText(InputBuffer read, std::size_t size) : bytes_(Read{std::move(read), size}) {}

    std::string_view Text() const;
    // The same bytes, for a conversion where they lie; Truncate then keeps
    // the first `size` of them.
    std::span<char> Bytes();
    void Truncate(std::size_t size);

private:
    struct Read
    {
        InputBuffer buffer;
        std::size_t size;
    };
    std::variant<std::string, Read> bytes_;
};

// A catalogue's text as the command reads it, the steps of a load: SOURCE
// read, then the farm text converted from UTF-8 all or nothing, over the
// bytes it was read into; the pasture text stays as it came. SOURCE is an
// address with a scheme ("http://..."), fetched by TMyHttp as a load fetches
// it, "-" for `in` read to its end, or a file path. A fetch that succeeds
// with an empty body is an empty text, not a failure. On failure, `failure`
// says what went wrong and which source, without the program's name.
// A source may hold `maxSize` bytes at most, whatever it is: a download's
// body, a file, a device, a pipe or standard input.
SourceText ReadCatalogueText(CatalogueKind kind, const std::string& source, std::istream& in,
                             std::uint64_t maxSize = kCatalogueLimit);

// The rows of a text read so, in catalogue order, by the kind's reader.
void ForEachCatalogueRow(CatalogueKind kind, std::string_view text,
                         const std::function<void(CatalogueRow)>& addRow);

// True when `source` starts with a scheme and "://".
bool IsAddress(const std::string& source);

// What keeps an address from going out as a load sends its address box, in
// code page 936: bytes that are not UTF-8, or a character the code page
// lacks. "" for an address that can go.
std::string AddressProblem(const std::string& address);
