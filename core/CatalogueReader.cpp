#include "CatalogueReader.h"

#include "FieldCut.h"
#include "KeyFinder.h"
#include "MarkerCut.h"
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
constexpr MarkerCut itemText(R"({"item_info": )", "</item_info>");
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

// The item text with every "}, deleted. Most catalogues hold none, and then
// the text is used where it stands; otherwise `storage` receives the mended copy.
std::string_view WithoutJoints(std::string_view items, std::string& storage)
{
    const std::size_t first = farm::jointFinder.find(items);
    if (first == npos || items.substr(0, first).find('\0') != npos)
        return items;
    storage = ReplaceText(items, farm::joint, {});
    return storage;
}

// The validity is whatever follows "valid": up to the end of the record text;
// without the marker the count still drops the marker's length less one.
std::string_view ValidTail(std::string_view record)
{
    const std::size_t p = farm::valid.find(record);
    const std::size_t skip = (p == npos ? 0 : p + 1) + 8;
    return skip < record.size() ? record.substr(skip) : std::string_view();
}

} // namespace

void ReadFarmRows(std::string_view text, const std::function<void()>& pump,
                  const std::function<void(CatalogueRow)>& addRow)
{
    std::string_view rest = text;
    const std::string_view cut = farm::itemText(rest);
    pump();
    std::string mended;
    const std::string_view items = WithoutJoints(cut, mended);

    ForwardSearch anyRecord(farm::anyRecord);
    ForwardSearch recordStart(farm::recordStart);
    ForwardSearch recordEnd(farm::recordEnd);
    ForwardSearch priceZero(farm::priceZero);
    std::size_t pos = 0;
    for (;;) {
        // A record start holds "FBPrice": itself, so the loop condition needs
        // a search of its own only once no record start is left.
        const std::size_t start = recordStart.next(items, pos);
        if (start == npos) {
            if (anyRecord.next(items, pos) != npos)
                pump();
            break;
        }
        pump();
        pos = start + farm::recordStart.size();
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

        addRow(CatalogueRow{{std::string(id), std::string(desc), FarmTypeName(type), std::string(name),
                             std::string(price), std::string(exp), ValidDays(ValidTail(record))}});
    }
}

void ReadPastureRows(std::string_view text, const std::function<void()>& pump,
                     const std::function<void(CatalogueRow)>& addRow)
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

        addRow(CatalogueRow{{std::string(id), std::string(desc), PastureTypeName(type), std::string(name),
                             std::string(price), std::string(exp), ValidDays(validTime)}});
    }
}

std::string StatisticsCaption(std::size_t rowCount)
{
    // The caption's fixed parts are code page 936 bytes.
    return "\xCD\xB3\xBC\xC6\xA3\xBA\xB9\xB2" + std::to_string(rowCount / 4) + "\xCC\xD7";
}
