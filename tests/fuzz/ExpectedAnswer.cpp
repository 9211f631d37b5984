#include "ExpectedAnswer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct Field
{
    std::string name; // lower case
    std::string value;
};

struct Head
{
    unsigned status = 0;
    bool otherVersion = false; // neither HTTP/1.0 nor HTTP/1.1
    std::vector<Field> fields;
};

bool IsTokenChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F)
        return false;
    return std::string_view(R"("(),/:;<=>?@[\]{})").find(c) == std::string_view::npos;
}

// Bytes a status reason or a field value may hold.
bool IsTextByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

class Reader
{
public:
    explicit Reader(std::string_view raw) : raw_(raw) {}

    std::size_t Position() const { return pos_; }
    std::string_view Rest() const { return raw_.substr(pos_); }

    // One status line, after at most one empty line, and its header lines up
    // to the empty line; nothing when they break a rule or the input ends first.
    std::optional<Head> ReadHead()
    {
        Head head;
        // One empty line before a status line is passed over.
        Take("\r\n");
        if (!Take("HTTP/") || !AtDigit())
            return std::nullopt;
        head.otherVersion = !Take("1.0") && !Take("1.1");
        if (head.otherVersion && (!Digit() || !Take(".") || !Digit()))
            return std::nullopt;
        if (!Take(" "))
            return std::nullopt;
        for (int i = 0; i < 3; ++i) {
            if (!AtDigit())
                return std::nullopt;
            head.status = head.status * 10 + static_cast<unsigned>(raw_[pos_++] - '0');
        }
        // The code may end the line: no reason, and no blank before it.
        if (!Take("\r\n") && (!Take(" ") || !Line()))
            return std::nullopt;

        while (!Take("\r\n")) {
            const std::size_t nameStart = pos_;
            while (pos_ < raw_.size() && IsTokenChar(raw_[pos_]))
                ++pos_;
            if (pos_ == nameStart || !Take(":"))
                return std::nullopt;
            Field field{Lower(raw_.substr(nameStart, pos_ - nameStart - 1)), {}};
            // The first line, then folded continuation lines, each trimmed
            // and joined by one blank.
            for (;;) {
                while (pos_ < raw_.size() && IsBlank(raw_[pos_]))
                    ++pos_;
                const std::size_t start = pos_;
                if (!Line())
                    return std::nullopt;
                const std::string_view part = TrimBlanks(raw_.substr(start, pos_ - 2 - start));
                if (!part.empty()) {
                    if (!field.value.empty())
                        field.value += ' ';
                    field.value += part;
                }
                if (pos_ >= raw_.size() || !IsBlank(raw_[pos_]))
                    break;
            }
            head.fields.push_back(std::move(field));
        }
        return head;
    }

    // Chunked body; nothing when it is cut short or breaks a rule. Sets
    // `unsure` when it meets chunk extensions or trailer lines.
    std::optional<std::string> ReadChunked(bool& unsure)
    {
        std::string body;
        for (;;) {
            std::uint64_t size = 0;
            const std::size_t digitsStart = pos_;
            while (pos_ < raw_.size() && HexValue(raw_[pos_]) >= 0) {
                if (size > std::numeric_limits<std::uint64_t>::max() / 16)
                    return std::nullopt;
                size = size * 16 + static_cast<unsigned>(HexValue(raw_[pos_++]));
            }
            if (pos_ == digitsStart)
                return std::nullopt;
            if (pos_ < raw_.size() && (IsBlank(raw_[pos_]) || raw_[pos_] == ';')) {
                unsure = true;
                if (!Line())
                    return std::nullopt;
            } else if (!Take("\r\n")) {
                return std::nullopt;
            }
            if (size == 0)
                break;
            if (size > raw_.size() - pos_)
                return std::nullopt;
            body.append(raw_.substr(pos_, size));
            pos_ += size;
            if (!Take("\r\n"))
                return std::nullopt;
        }
        if (!Take("\r\n")) {
            unsure = true;
            const std::size_t end = raw_.find("\r\n\r\n", pos_);
            if (end == std::string_view::npos)
                return std::nullopt;
        }
        return body;
    }

private:
    bool Take(std::string_view literal)
    {
        if (raw_.substr(pos_, literal.size()) != literal)
            return false;
        pos_ += literal.size();
        return true;
    }
    bool AtDigit() const { return pos_ < raw_.size() && raw_[pos_] >= '0' && raw_[pos_] <= '9'; }
    bool Digit()
    {
        if (!AtDigit())
            return false;
        ++pos_;
        return true;
    }
    // Text bytes up to and including CRLF.
    bool Line()
    {
        while (pos_ < raw_.size() && IsTextByte(raw_[pos_]))
            ++pos_;
        return Take("\r\n");
    }
    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string_view raw_;
    std::size_t pos_ = 0;
};

bool AllDigits(std::string_view s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// How one answer's header frames its body, read from its fields in order.
struct Framing
{
    bool broken = false; // the header itself is refused
    bool unsure = false;
    bool oddChunked = false; // a Transfer-Encoding names "chunked" in an odd way
    bool redirect = false;
    std::optional<std::uint64_t> length;
    bool chunked = false;
};

// `oddChunkedCounts` decides how an odd Transfer-Encoding is taken.
Framing FramingOf(const Head& head, bool oddChunkedCounts)
{
    Framing framing;
    for (const Field& field : head.fields) {
        if (field.name == "location") {
            framing.redirect = true;
        } else if (field.name == "content-length") {
            if (framing.chunked) {
                framing.broken = true;
                continue;
            }
            // One run of digits is sure; lists and long numbers are not.
            std::string_view digits = field.value;
            if (!AllDigits(digits) || digits.size() > 18) {
                framing.unsure = true;
                digits = digits.substr(0, std::min(digits.find_first_not_of("0123456789"), digits.size()));
                if (!AllDigits(digits) || digits.size() > 18) {
                    framing.broken = true;
                    continue;
                }
            }
            const std::uint64_t value = std::stoull(std::string(digits));
            if (framing.length && *framing.length != value)
                framing.broken = true;
            framing.length = value;
        } else if (field.name == "transfer-encoding") {
            if (framing.chunked || framing.length) {
                framing.broken = true;
                continue;
            }
            const std::string codings = Lower(field.value);
            if (codings == "chunked") {
                framing.chunked = true;
            } else if (codings.find("chunked") != std::string::npos) {
                framing.unsure = true;
                framing.oddChunked = true;
                framing.chunked = oddChunkedCounts;
            }
        } else if (field.name == "connection" || field.name == "proxy-connection" ||
                   field.name == "upgrade") {
            // Lists the parser validates, and a protocol switch: left open.
            framing.unsure = true;
        } else if (field.value.size() > 4000) {
            // Folded values have a length limit of their own.
            framing.unsure = true;
        }
    }
    return framing;
}

// The body one framing gives, or nothing when the answer fails with it.
std::optional<std::string> BodyOf(const Framing& framing, unsigned status, Reader reader, bool& unsure)
{
    if (framing.broken || framing.redirect || status / 100 != 2)
        return std::nullopt;
    if (status == 204)
        return std::string(); // no body, whatever the header says
    if (framing.length) {
        if (*framing.length > reader.Rest().size())
            return std::nullopt;
        return std::string(reader.Rest().substr(0, *framing.length));
    }
    if (framing.chunked)
        return reader.ReadChunked(unsure);
    return std::string(reader.Rest());
}

} // namespace

ExpectedAnswer ExpectedAnswer::Of(std::string_view raw)
{
    const ExpectedAnswer failure{{}, true};
    Reader reader(raw);
    bool unsure = false;
    for (;;) {
        const std::optional<Head> head = reader.ReadHead();
        if (!head || head->status == 101)
            return failure;
        std::vector<Framing> framings{FramingOf(*head, false)};
        if (framings.front().oddChunked)
            framings.push_back(FramingOf(*head, true));
        for (const Framing& framing : framings)
            unsure = unsure || framing.unsure || head->otherVersion;

        if (head->status / 100 == 1) {
            // An interim answer has no body; only a refused header ends the fetch.
            const bool allBroken =
                std::all_of(framings.begin(), framings.end(), [](const Framing& f) { return f.broken; });
            if (allBroken)
                return failure;
            unsure = unsure ||
                     std::any_of(framings.begin(), framings.end(), [](const Framing& f) { return f.broken; });
            continue;
        }

        ExpectedAnswer expected{{}, true};
        for (const Framing& framing : framings)
            if (auto body = BodyOf(framing, head->status, reader, unsure))
                expected.bodies.push_back(std::move(*body));
        // With two framings one may fail while the other gives a body.
        expected.sure = !unsure && expected.bodies.size() == framings.size();
        return expected;
    }
}
