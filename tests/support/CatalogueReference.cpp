/*
 * Turns catalogue text into rows by searching it and cutting pieces off its front. ReferenceFind
 * steps over whole characters, and the contains and cut functions rest on it. Both readers cut one
 * record at a time from the text, then the fields from that record, and convert codes and seconds
 * through ReferenceStrToInt. A cut drops all that stood before its end marker, so the order of the
 * cuts is part of the result.
 */
#include "CatalogueReference.h"

#include <algorithm>

namespace {

// A lead byte takes the next byte as its trail, whatever that byte is.
std::size_t CharacterLength(char first)
{
    // Where char is signed, bytes from 0x80 up are negative and would fail the range test without
    // the cast.
    const auto c = static_cast<unsigned char>(first);
    return c >= 0x81 && c <= 0xFE ? 2 : 1;
}

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether the digit string (no leading zeros) is above `limit`, compared as
// text: a longer string is larger, equal lengths compare digit by digit.
bool Above(std::string_view digits, std::string_view limit)
{
    if (digits.size() != limit.size())
        return digits.size() > limit.size();
    return digits > limit;
}

// Strips spaces and control bytes, zero bytes included. The casts keep bytes from 0x80 up, which a
// signed char would count as below 0x20.
std::string Trimmed(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.remove_suffix(1);
    return std::string(s);
}

CatalogueRow Row(std::string id, std::string suitSeries, std::string typeName, std::string itemName,
                 std::string price, std::string experience, std::string validDays)
{
    CatalogueRow row;
    row.cells[CatalogueRow::Id] = std::move(id);
    row.cells[CatalogueRow::SuitSeries] = std::move(suitSeries);
    row.cells[CatalogueRow::TypeName] = std::move(typeName);
    row.cells[CatalogueRow::ItemName] = std::move(itemName);
    row.cells[CatalogueRow::Price] = std::move(price);
    row.cells[CatalogueRow::Experience] = std::move(experience);
    row.cells[CatalogueRow::ValidDays] = std::move(validDays);
    return row;
}

} // namespace

std::size_t ReferenceFind(std::string_view text, std::string_view marker)
{
    if (marker.empty())
        return std::string_view::npos;
    for (std::size_t i = 0; i + marker.size() <= text.size();) {
        if (text.substr(i, marker.size()) == marker)
            return i;
        // Stepping by characters keeps a marker from matching at a trail byte: in 81 7B the 7B is
        // not taken for "{". A lead byte at the very end steps past the text and ends the loop.
        i += CharacterLength(text[i]);
    }
    return std::string_view::npos;
}

bool ReferenceContains(std::string_view text, std::string_view marker)
{
    return ReferenceFind(text, marker) != std::string_view::npos;
}

// Cutting "a<b>c" between "<" and ">" gives P = 2, so 2 bytes go and "b>c" is left; then Q = 2,
// "b" is taken, 2 more bytes go and the buffer ends as "c". Without the start marker the buffer
// stays as it was and the result is empty.
std::string ReferenceCutBetween(std::string& buffer, std::string_view start, std::string_view end)
{
    const auto ls = static_cast<long long>(start.size());
    const auto le = static_cast<long long>(end.size());
    // Turns npos into 0, so that "not found" can go through the same arithmetic as a 1-based
    // position.
    const auto position = [](std::size_t found) {
        return found == std::string_view::npos ? 0LL : static_cast<long long>(found) + 1;
    };
    const auto removeFront = [&buffer](long long count) {
        if (count > 0)
            buffer.erase(0, std::min(static_cast<std::size_t>(count), buffer.size()));
    };

    const long long p = position(ReferenceFind(buffer, start));
    if (p == 0)
        return {};
    removeFront(p - 1 + ls);

    const long long q = position(ReferenceFind(buffer, end));
    std::string result;
    if (q > 1)
        result = buffer.substr(0, static_cast<std::size_t>(q - 1));
    // With no end marker Q is 0 and Le - 1 bytes still go: none for a one-byte marker, 11 for
    // "</item_info>". An empty end marker gives -1, which removeFront ignores.
    removeFront(q - 1 + le);
    return result;
}

std::string ReferenceWithoutJoints(std::string_view text)
{
    constexpr std::string_view kJoint = R"("},)";
    const std::size_t stop = std::min(text.find('\0'), text.size());
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // The joint must lie wholly before the first zero byte. The output is not scanned again,
        // so a joint formed by a removal stays: ""},}, becomes "},.
        if (i + kJoint.size() <= stop && text.substr(i, kJoint.size()) == kJoint) {
            i += kJoint.size();
            continue;
        }
        const std::size_t length = CharacterLength(text[i]);
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

// Accepts leading spaces, one sign, one hex prefix and then digits only; a trailing space or a
// bare prefix gives nullopt.
std::optional<std::int32_t> ReferenceStrToInt(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    while (text.starts_with(' '))
        text.remove_prefix(1);

    bool negative = false;
    if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    bool hex = false;
    for (const std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            hex = true;
            text.remove_prefix(prefix.size());
            break;
        }
    }

    if (text.empty())
        return std::nullopt;
    for (const char c : text)
        if (!(hex ? IsHex(c) : IsDecimal(c)))
            return std::nullopt;

    // Above compares lengths first, so leading zeros have to go. A text of zeros alone leaves an
    // empty string, which is read as "0" below.
    std::string digits(text.substr(std::min(text.find_first_not_of('0'), text.size())));
    // Above compares bytes, and "f" sorts after "F": without this, "ffffffff" would count as
    // larger than the limit.
    for (char& c : digits)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');

    if (hex) {
        if (Above(digits, "FFFFFFFF"))
            return std::nullopt;
        const auto pattern =
            static_cast<std::uint32_t>(std::stoull(digits.empty() ? "0" : digits, nullptr, 16));
        // Hex digits are a 32-bit pattern, so $FFFFFFFF is -1 and -$FFFFFFFF is 1. The 64-bit type
        // leaves room to negate the lowest 32-bit value.
        auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(pattern));
        if (negative)
            value = -value;
        // -$80000000 comes back to itself once cut to 32 bits.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
    }
    // The negative range reaches one further, and the magnitude 2147483648 is negated in 64 bits
    // before it is narrowed.
    if (Above(digits, negative ? "2147483648" : "2147483647"))
        return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(std::stoull(digits.empty() ? "0" : digits));
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string ReferenceValidDays(std::string_view seconds)
{
    if (seconds.empty() || seconds == "0")
        return "-";
    // The division drops the remainder: 172799 gives "1" and 3600 gives "0". Only the exact text
    // "0" is a dash; "00" converts and gives "0".
    const auto value = ReferenceStrToInt(seconds);
    return value ? std::to_string(*value / 86400) : "-";
}

std::string ReferenceFarmTypeName(std::string_view code)
{
    // A code that is no integer becomes 0 and so falls to the dash.
    switch (ReferenceStrToInt(code).value_or(0)) {
    case 1:
        return gbk::kBackground;
    case 2:
        return gbk::kHouse;
    case 3:
        return gbk::kFence;
    case 4:
        return gbk::kKennel;
    default:
        return "-";
    }
}

std::string ReferencePastureTypeName(std::string_view code)
{
    // An empty optional never equals 101, so an unreadable code also gives the dash.
    return ReferenceStrToInt(code) == 101 ? gbk::kBackground : "-";
}

ReferenceReading ReferenceFarm(std::string text)
{
    ReferenceReading reading;
    std::string items = ReferenceCutBetween(text, R"({"item_info": )", "</item_info>");
    ++reading.pumps;
    // Has to come before the records are cut: a record ends at the first "}", and a joint left in
    // place would end it there.
    items = ReferenceWithoutJoints(items);
    while (ReferenceContains(items, R"("FBPrice":)")) {
        ++reading.pumps;
        // The loop tests the marker without its brace. If only that form is left, the cut below
        // would remove nothing and the loop would never end.
        if (!ReferenceContains(items, R"({"FBPrice":)"))
            break;
        std::string record = ReferenceCutBetween(items, R"({"FBPrice":)", "}");
        // Tested while the record is still whole, since the cuts below consume it. The record has
        // already left items, so continue moves on to the next one.
        if (ReferenceContains(record, R"("price": 0,)"))
            continue;
        std::string desc = ReferenceCutBetween(record, R"("desc": ")", R"(")");
        std::string exp = ReferenceCutBetween(record, R"("exp": )", ",");
        if (exp == "0")
            continue;
        std::string id = ReferenceCutBetween(record, R"("id": )", ",");
        std::string name = ReferenceCutBetween(record, R"("name": ")", R"(")");
        std::string price = ReferenceCutBetween(record, R"("price": )", ",");
        // Trimmed because ReferenceStrToInt refuses trailing spaces.
        const std::string type = Trimmed(ReferenceCutBetween(record, R"("type": )", ","));

        // The last N bytes of the record, N = its length - P - 8, with P the
        // 1-based position of "valid": or 0.
        const std::size_t found = ReferenceFind(record, R"("valid": )");
        const long long position = found == std::string_view::npos ? 0 : static_cast<long long>(found) + 1;
        // The marker is 9 bytes long, so N is all that follows it: for "valid": 86400 the size is
        // 14, P is 1 and N is 5, which takes "86400". Without the marker N is the size less 8, and
        // the record's tail goes to ReferenceValidDays.
        const long long n = static_cast<long long>(record.size()) - position - 8;
        const std::string valid = n > 0 ? record.substr(record.size() - static_cast<std::size_t>(n)) : "";

        reading.rows.push_back(Row(std::move(id), std::move(desc), ReferenceFarmTypeName(type),
                                   std::move(name), std::move(price), std::move(exp),
                                   ReferenceValidDays(valid)));
    }
    return reading;
}

// Works on the whole text, with no outer cut and no joints removed. A pump is counted at the start
// and on each pass, skipped records included.
ReferenceReading ReferencePasture(std::string text)
{
    ReferenceReading reading;
    ++reading.pumps;
    while (ReferenceContains(text, R"("itemId":)")) {
        ++reading.pumps;
        // Without a "{" the cut could not shorten the text, and the loop would repeat for ever.
        if (!ReferenceContains(text, "{"))
            break;
        std::string record = ReferenceCutBetween(text, "{", "}");
        // No comma ends this marker, so a price that merely begins with 0 is skipped too.
        if (ReferenceContains(record, R"("price":0)"))
            continue;
        std::string id = ReferenceCutBetween(record, R"("itemId":)", ",");
        std::string name = ReferenceCutBetween(record, R"("itemName":")", R"(")");
        std::string desc = ReferenceCutBetween(record, R"("itemDesc":")", R"(")");
        const std::string type = ReferenceCutBetween(record, R"("itemType":)", ",");
        const std::string validTime = ReferenceCutBetween(record, R"("itemValidTime":)", ",");
        std::string price = ReferenceCutBetween(record, R"("price":)", ",");
        std::string exp = ReferenceCutBetween(record, R"("exp":)", ",");
        // A missing field is cut as empty, which is not "0", so its row is kept.
        if (exp == "0")
            continue;
        reading.rows.push_back(Row(std::move(id), std::move(desc), ReferencePastureTypeName(type),
                                   std::move(name), std::move(price), std::move(exp),
                                   ReferenceValidDays(validTime)));
    }
    return reading;
}
