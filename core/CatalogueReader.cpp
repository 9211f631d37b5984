#include "CatalogueReader.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "Cp936Bytes.h"
#include "FieldCut.h"
#include "KeyFinder.h"
#include "MarkerFinder.h"
#include "TextCut.h"

namespace {

constexpr auto npos = std::string_view::npos;

// A search in one buffer whose front is only ever consumed. It remembers where
// the last occurrence stood, so a loop condition asked on every pass does not
// rescan the rest of the text: consuming up to that occurrence cannot make an
// earlier one appear, since the buffer's front always stays on a character start.
class ForwardSearch
{
public:
    explicit ForwardSearch(const MarkerFinder& finder) : finder_(finder) {}

    // First occurrence in text[from...], as a position in text, or npos.
    std::size_t next(std::string_view text, std::size_t from)
    {
        if (!searched_ || from < from_ || (found_ != npos && from > found_)) {
            const std::size_t rel = finder_.find(text.substr(from));
            found_ = rel == npos ? npos : from + rel;
            from_ = from;
            searched_ = true;
        }
        return found_;
    }

private:
    const MarkerFinder& finder_;
    bool searched_ = false;
    std::size_t from_ = 0;
    std::size_t found_ = npos;
};

std::string_view TrimControls(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20)
        s.remove_suffix(1);
    return s;
}

namespace farm {
constexpr std::string_view itemStart = kFarmItemStart;
constexpr std::string_view itemEnd = "</item_info>";
constexpr std::string_view joint = R"("},)";
constexpr MarkerFinder jointFinder(joint);
constexpr MarkerFinder anyRecord(R"("FBPrice":)");
constexpr MarkerFinder recordStart(R"({"FBPrice":)");
constexpr MarkerFinder recordEnd("}");
constexpr MarkerFinder priceZero(R"("price": 0,)");
constexpr FieldCut desc(R"("desc": ")", R"(")");
constexpr FieldCut exp(R"("exp": )", ",");
constexpr FieldCut id(R"("id": )", ",");
constexpr FieldCut name(R"("name": ")", R"(")");
constexpr FieldCut price(R"("price": )", ",");
constexpr FieldCut type(R"("type": )", ",");
constexpr KeyFinder valid(R"("valid": )");
} // namespace farm

namespace pasture {
constexpr MarkerFinder anyRecord(R"("itemId":)");
constexpr MarkerFinder recordStart("{");
constexpr MarkerFinder recordEnd("}");
constexpr MarkerFinder priceZero(R"("price":0)");
constexpr FieldCut id(R"("itemId":)", ",");
constexpr FieldCut name(R"("itemName":")", R"(")");
constexpr FieldCut desc(R"("itemDesc":")", R"(")");
constexpr FieldCut type(R"("itemType":)", ",");
constexpr FieldCut validTime(R"("itemValidTime":)", ",");
constexpr FieldCut price(R"("price":)", ",");
constexpr FieldCut exp(R"("exp":)", ",");
} // namespace pasture

// A kept record's row: the cut bytes as they stand, the type name and the
// days converted from theirs. Every cell, the converted ones too, is
// constructed in place, in column order, and the function is inlined at each
// of its three callers: filling empty cells by name, a call per row, or
// converted cells made first and moved in each slow the farm reader markedly.
template <std::string (*typeName)(std::string_view)>
[[gnu::always_inline]] inline CatalogueRow MakeRow(std::string_view id, std::string_view suitSeries,
                                                   std::string_view typeCode, std::string_view itemName,
                                                   std::string_view price, std::string_view experience,
                                                   std::string_view validSeconds)
{
    static_assert(CatalogueRow::Id == 0 && CatalogueRow::SuitSeries == 1 && CatalogueRow::TypeName == 2 &&
                      CatalogueRow::ItemName == 3 && CatalogueRow::Price == 4 &&
                      CatalogueRow::Experience == 5 && CatalogueRow::ValidDays == 6 &&
                      CatalogueRow::kColumnCount == 7,
                  "the cells below stand in column order");
    return CatalogueRow{{std::string(id), std::string(suitSeries), typeName(typeCode), std::string(itemName),
                         std::string(price), std::string(experience), ValidDays(validSeconds)}};
}

// Where a reader hands each kept record: its cut bytes as they stand, the type
// code and the validity not yet converted. The sinks are inlined into the
// reading loops, as MakeRow is.
struct RowSink
{
    const std::function<void(CatalogueRow)>& addRow;

    template <std::string (*typeName)(std::string_view)>
    [[gnu::always_inline]] void add(std::string_view id, std::string_view suitSeries,
                                    std::string_view typeCode, std::string_view itemName,
                                    std::string_view price, std::string_view experience,
                                    std::string_view validSeconds)
    {
        addRow(MakeRow<typeName>(id, suitSeries, typeCode, itemName, price, experience, validSeconds));
    }
};

// Whether a reader's type names are the farm's; a variable template, since
// sanitizer builds do not take a comparison of function addresses as a
// constant expression.
template <std::string (*typeName)(std::string_view)> constexpr bool kFarmTypeNames = false;
template <> constexpr bool kFarmTypeNames<&FarmTypeName> = true;

struct ViewSink
{
    const std::function<void(const CatalogueRowView&)>& addRow;
    DaysText days{};

    template <std::string (*typeName)(std::string_view)>
    [[gnu::always_inline]] void add(std::string_view id, std::string_view suitSeries,
                                    std::string_view typeCode, std::string_view itemName,
                                    std::string_view price, std::string_view experience,
                                    std::string_view validSeconds)
    {
        std::string_view type;
        if constexpr (kFarmTypeNames<typeName>)
            type = FarmTypeNameText(typeCode);
        else
            type = PastureTypeNameText(typeCode);
        addRow(CatalogueRowView{
            {id, suitSeries, type, itemName, price, experience, ValidDays(validSeconds, days)}});
    }
};

// Every "}, is deleted from the item text before any record is read. Most
// catalogues hold none, and then the text is read where it stands. The usual
// record layout below holds none either, nor do the `[` before the first such
// record and the `, ` between them; so while the reading stays in that layout
// the search is put off, and it runs once, over the rest of the text, when
// the reading first leaves the layout. The text before the first joint reads
// the same with the joints deleted or not.
class Joints
{
public:
    // With `writable`, the bytes of the text that holds `items`, the joints are
    // deleted there, and what was read before the first one stays in place.
    Joints(std::string_view items, std::span<char> writable) : items_(items), writable_(writable) {}

    std::string_view items() const { return items_; }

    // The item text to read from `pos` on, which must be a position before
    // which the text is known to hold no joint.
    std::string_view settle(std::size_t pos)
    {
        if (settled_)
            return items_;
        settled_ = true;
        const std::size_t first = farm::jointFinder.find(items_, pos);
        // A zero byte before the first joint ends the deletion there.
        if (first != npos && items_.substr(0, first).find('\0') == npos) {
            if (!writable_.empty()) {
                const std::span<char> items = writable_.subspan(
                    static_cast<std::size_t>(items_.data() - writable_.data()), items_.size());
                items_ = std::string_view(items.data(), EraseTextInPlace(items, farm::joint));
                return items_;
            }
            mended_ = ReplaceText(items_, farm::joint, {});
            items_ = mended_;
        }
        return items_;
    }

private:
    std::string_view items_;
    std::span<char> writable_;
    std::string mended_;
    bool settled_ = false;
};

// The validity is whatever follows "valid": up to the end of the record text.
// The bytes dropped before it are the marker's 1-based position (0 when it is
// missing) and its length less one, so without the marker those still go.
std::string_view ValidTail(std::string_view record)
{
    constexpr std::size_t kMarkerLengthLessOne = farm::valid.size() - 1;
    const std::size_t p = farm::valid.find(record);
    const std::size_t skip = (p == npos ? 0 : p + 1) + kMarkerLengthLessOne;
    return skip < record.size() ? record.substr(skip) : std::string_view();
}

// The record layout the game's own catalogues are written in, read in one
// pass:  {"FBPrice": N, "desc": "S", "exp": N, "id": N, "name": "S", "price": N, "type": N, "valid": N}
// with N one or more digits and S free of quotes and closing braces that start
// a character. On such a record the cuts above give exactly these pieces, so
// the general reading is needed only where a record departs from it.
class UsualRecord
{
public:
    std::string_view desc, exp, id, name, price, type, valid;

    // `begin` stands right behind {"FBPrice":. Returns the position of the
    // record's closing brace, or npos when the record departs from the layout.
    std::size_t read(std::string_view items, std::size_t begin)
    {
        p_ = items.data() + begin;
        end_ = items.data() + items.size();
        std::string_view fbPrice;
        const bool usual = literal(" ") && number(fbPrice) && literal(R"(, "desc": ")") && text(desc) &&
                           literal(R"(", "exp": )") && number(exp) && literal(R"(, "id": )") && number(id) &&
                           literal(R"(, "name": ")") && text(name) && literal(R"(", "price": )") &&
                           number(price) && literal(R"(, "type": )") && number(type) &&
                           literal(R"(, "valid": )") && number(valid) && p_ != end_ && *p_ == '}';
        closedAt_ = usual ? static_cast<std::size_t>(p_ - items.data()) : npos;
        return closedAt_;
    }

    // The next record's start when the bytes at `pos` lead to it in the usual
    // layout: `[{"FBPrice":` opening the item text, or `, {"FBPrice":` behind
    // a record closed in that layout. Its brace is then the first record start
    // from pos. npos otherwise.
    std::size_t nextRecord(std::string_view items, std::size_t pos)
    {
        end_ = items.data() + items.size();
        p_ = items.data() + pos;
        if (pos == 0)
            return literal(R"([{"FBPrice":)") ? 1 : npos;
        if (closedAt_ == npos || pos != closedAt_ + 1)
            return npos;
        return literal(R"(, {"FBPrice":)") ? pos + 2 : npos;
    }

private:
    template <std::size_t N> bool literal(const char (&bytes)[N])
    {
        constexpr std::size_t n = N - 1;
        if (static_cast<std::size_t>(end_ - p_) < n || !MarkerFinder::equalBytes(p_, bytes, n))
            return false;
        p_ += n;
        return true;
    }

    // Inlined at its eight callers: as calls they cost the reader a tenth.
    [[gnu::always_inline]] bool number(std::string_view& value)
    {
        const char* const first = p_;
        // Eight bytes at once, mostly the whole number and what ends it. A
        // byte is a digit when its high bit is clear and stays clear both
        // with 0x46 added (0x3A and up reach it) and with 0x30 taken away
        // (below 0x30 wraps); carries and borrows only run from a non-digit
        // byte into later ones, so the first flagged byte is the first non-digit.
        if (end_ - p_ >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p_, 8);
            const std::uint64_t others =
                (word | (word + 0x4646464646464646ULL) | (word - 0x3030303030303030ULL)) &
                0x8080808080808080ULL;
            if constexpr (std::endian::native == std::endian::little) {
                if (others != 0) {
                    const auto length = static_cast<std::size_t>(std::countr_zero(others) / 8);
                    p_ += length;
                    value = std::string_view(first, length);
                    return length != 0;
                }
            }
        }
        while (p_ != end_ && static_cast<unsigned char>(*p_ - '0') <= 9)
            ++p_;
        value = std::string_view(first, static_cast<std::size_t>(p_ - first));
        return p_ != first;
    }

    // Up to the closing quote, which stays unread. A double-byte character is
    // stepped over whole, whatever its trail byte.
    bool text(std::string_view& value)
    {
        const char* const first = p_;
#ifdef VELKOR_HAVE_SSE2
        // Names are short: one block mostly holds the closing quote. The run
        // of lead-range bytes right before it, read off a mask, tells whether
        // it starts a character: it does when the run has even length.
        if (end_ - p_ >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
                _mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('}')))));
            if (stops != 0) {
                // The lead range lies among the negative signed bytes, bounded
                // by the bytes just outside it.
                const auto leads = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                    _mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(kFirstLeadByte - 1))),
                    _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(kLastLeadByte + 1))))));
                const auto q = static_cast<unsigned>(std::countr_zero(stops));
                const unsigned others = ~leads & ((1u << q) - 1);
                const unsigned run =
                    others == 0 ? q : q - 1 - static_cast<unsigned>(std::bit_width(others) - 1);
                if (run % 2 == 0) {
                    if (first[q] != '"')
                        return false;
                    p_ += q;
                    value = std::string_view(first, q);
                    return true;
                }
            }
        }
#endif
        while (p_ != end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                value = std::string_view(first, static_cast<std::size_t>(p_ - first));
                return true;
            }
            if (c == '}')
                return false;
            p_ += IsLeadByte(c) ? 2 : 1;
        }
        return false;
    }

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::size_t closedAt_ = npos;
};

} // namespace

namespace {

template <typename Sink>
void ReadFarm(std::string_view text, std::span<char> writable, const std::function<void()>& pump, Sink& sink)
{
    std::string_view rest = text;
    Joints joints(CutBetween(rest, farm::itemStart, farm::itemEnd), writable);
    pump();
    std::string_view items = joints.items();

    ForwardSearch anyRecord(farm::anyRecord);
    ForwardSearch recordStart(farm::recordStart);
    ForwardSearch recordEnd(farm::recordEnd);
    ForwardSearch priceZero(farm::priceZero);
    UsualRecord usual;
    std::size_t pos = 0;
    for (;;) {
        // A record start holds "FBPrice": itself, so the loop condition needs
        // a search of its own only once no record start is left. Records
        // mostly follow each other in the usual layout, and then the next one
        // starts right there.
        std::size_t start = usual.nextRecord(items, pos);
        if (start == npos) {
            items = joints.settle(pos);
            start = recordStart.next(items, pos);
        }
        if (start == npos) {
            if (anyRecord.next(items, pos) != npos)
                pump();
            break;
        }
        pump();
        pos = start + farm::recordStart.size();

        if (const std::size_t end = usual.read(items, pos); end != npos) {
            pos = end + 1;
            // Skip rules a and b: in this layout "price": 0, can only be the price.
            if (usual.price == "0" || usual.exp == "0")
                continue;
            sink.template add<FarmTypeName>(usual.id, usual.desc, usual.type, usual.name, usual.price,
                                            usual.exp, usual.valid);
            continue;
        }

        items = joints.settle(pos);
        std::string_view record;
        if (const std::size_t end = recordEnd.next(items, pos); end != npos) {
            // Skip rule a. The marker holds no brace, so an occurrence that
            // starts inside the record text also ends there.
            if (priceZero.next(items, pos) < end) {
                pos = end + 1;
                continue;
            }
            record = items.substr(pos, end - pos);
            pos = end + 1;
        }

        const std::string_view desc = farm::desc(record);
        const std::string_view exp = farm::exp(record);
        if (exp == "0")
            continue;
        const std::string_view id = farm::id(record);
        const std::string_view name = farm::name(record);
        const std::string_view price = farm::price(record);
        const std::string_view type = TrimControls(farm::type(record));

        sink.template add<FarmTypeName>(id, desc, type, name, price, exp, ValidTail(record));
    }
}

template <typename Sink>
void ReadPasture(std::string_view text, const std::function<void()>& pump, Sink& sink)
{
    pump();
    ForwardSearch anyRecord(pasture::anyRecord);
    ForwardSearch recordStart(pasture::recordStart);
    ForwardSearch recordEnd(pasture::recordEnd);
    ForwardSearch priceZero(pasture::priceZero);
    std::size_t pos = 0;
    while (anyRecord.next(text, pos) != npos) {
        pump();
        const std::size_t start = recordStart.next(text, pos);
        if (start == npos)
            break;
        pos = start + 1;
        std::string_view record;
        if (const std::size_t end = recordEnd.next(text, pos); end != npos) {
            if (priceZero.next(text, pos) < end) {
                pos = end + 1;
                continue;
            }
            record = text.substr(pos, end - pos);
            pos = end + 1;
        }

        const std::string_view id = pasture::id(record);
        const std::string_view name = pasture::name(record);
        const std::string_view desc = pasture::desc(record);
        const std::string_view type = pasture::type(record);
        const std::string_view validTime = pasture::validTime(record);
        const std::string_view price = pasture::price(record);
        const std::string_view exp = pasture::exp(record);
        if (exp == "0")
            continue;

        sink.template add<PastureTypeName>(id, desc, type, name, price, exp, validTime);
    }
}

void NoEvents() {}

} // namespace

void ReadFarmRows(std::string_view text, const std::function<void()>& pump,
                  const std::function<void(CatalogueRow)>& addRow)
{
    RowSink sink{addRow};
    ReadFarm(text, {}, pump, sink);
}

void ReadPastureRows(std::string_view text, const std::function<void()>& pump,
                     const std::function<void(CatalogueRow)>& addRow)
{
    RowSink sink{addRow};
    ReadPasture(text, pump, sink);
}

void ReadFarmRowViews(std::span<char> text, const std::function<void(const CatalogueRowView&)>& addRow)
{
    ViewSink sink{addRow};
    ReadFarm(std::string_view(text.data(), text.size()), text, NoEvents, sink);
}

void ReadPastureRowViews(std::string_view text, const std::function<void(const CatalogueRowView&)>& addRow)
{
    ViewSink sink{addRow};
    ReadPasture(text, NoEvents, sink);
}
