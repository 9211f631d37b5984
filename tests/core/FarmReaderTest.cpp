/*
 * Checks ReadFarmRows on a fixture and on small hand-written catalogues, then the text made by
 * StatisticsCaption. Each catalogue goes through RunReader, whose log keeps the rows and a string
 * of calls, P for a pump and R for a row, so the cells and the moment they are handed over are
 * both tested. The expected cells are exact bytes, because the reader's rules work on pieces of
 * text and not on parsed JSON.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueReader.h"
#include "CatalogueSteps.h"
#include "CatalogueTestSupport.h"
#include "TestFiles.h"

namespace {

using namespace std::string_literals;

// Leaves out the closing brace of the outer object, so the items must bring it themselves. This
// lets a case stop in the middle of a record or close the tag early.
std::string Wrap(const std::string& items)
{
    return "<item_info>{\"item_info\": " + items + "</item_info>";
}

TEST(FarmReader, WorkedExample)
{
    const ReaderLog log =
        RunReader(ReadFarmRows, ReadFile(VELKOR_FIXTURES_DIR "/core/farm_worked_example.xml"));
    const std::vector<CatalogueRow> expected = {
        CatalogueRow{{"2041", "Spring", gbk::kHouse, "Spring house", "36000", "120", "30"}},
        CatalogueRow{{"2044", "Spring", gbk::kBackground, "Spring ground", "12000", "60", "-"}},
    };
    // The calls checked below split into P, PR, P, P, PR: the start and four passes, of which the
    // second and third hand over no row.
    EXPECT_EQ(log.rows, expected);
    // One pump before the records and one per pass; rows only between them.
    EXPECT_EQ(log.calls, "PPRPPPR");
}

struct FarmCase
{
    const char* name;
    std::string items;
    // Empty when no row may come out. Otherwise the cells are id, desc, type name, item name,
    // price, exp and days, with a dash for an unknown type or a time that gives no days.
    std::vector<CatalogueRow> rows;
};

// A record is skipped when it holds the exact text "price": 0, with its comma, even behind an
// earlier price of 3. One byte of difference keeps it: a blank before the comma gives the cell "0
// ", and without the blank after the colon the key is not found, so the cell is empty.
TEST(FarmReader, RecordRules)
{
    // Each field is searched for behind the one before it, so an id ahead of desc is lost. A price
    // needs a comma behind it, hence the empty cell where it ends the record. The valid value runs
    // to the record's end, so a further key or a blank makes it no number. Without that key, eight
    // bytes are dropped from the remainder: "ttl": with a blank on either side is eight, leaving
    // 172800 or 2 days, while the "v" remainder has seven bytes in all and gives a dash.
    const FarmCase cases[] = {
        {"price 0 not followed by a comma",
         R"([{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "name": "n", "price": 0 , "type": 1, "valid": 0}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "0 ", "5", "-"}}}},
        {"price 0 without the blank",
         R"([{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "name": "n", "price":0, "type": 1, "valid": 0}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "", "5", "-"}}}},
        {"price 0 anywhere in the record",
         R"([{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "name": "n", "price": 3, "type": 1, "valid": 0, "price": 0, "x": 1}]})",
         {}},
        {"exp 00 and exp blank 0 are kept",
         R"([{"FBPrice": 0, "desc": "S", "exp": 00, "id": 1, "name": "n", "price": 2, "type": 3, "valid": 86400}, )"
         R"({"FBPrice": 0, "desc": "S", "exp":  0, "id": 2, "name": "m", "price": 2, "type": 4, "valid": 86400}]})",
         {CatalogueRow{{"1", "S", gbk::kFence, "n", "2", "00", "1"}},
          CatalogueRow{{"2", "S", gbk::kKennel, "m", "2", " 0", "1"}}}},
        {"type trimmed of blanks and control bytes",
         "[{\"FBPrice\": 0, \"desc\": \"S\", \"exp\": 5, \"id\": 1, \"name\": \"n\", \"price\": 2, \"type\": "
         " 2 , "
         "\"valid\": 0}, {\"FBPrice\": 0, \"desc\": \"S\", \"exp\": 5, \"id\": 2, \"name\": \"m\", "
         "\"price\": 2, "
         "\"type\": \t1\r\n, \"valid\": 0}]}",
         {CatalogueRow{{"1", "S", gbk::kHouse, "n", "2", "5", "-"}},
          CatalogueRow{{"2", "S", gbk::kBackground, "m", "2", "5", "-"}}}},
        {"unknown type",
         R"([{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "name": "n", "price": 2, "type": 5, "valid": 0}]})",
         {CatalogueRow{{"1", "S", "-", "n", "2", "5", "-"}}}},
        {"id before desc is lost",
         R"([{"FBPrice": 0, "id": 7, "desc": "S", "exp": 1, "name": "n", "price": 5, "type": 1, "valid": 86400}]})",
         {CatalogueRow{{"", "S", gbk::kBackground, "n", "5", "1", "1"}}}},
        {"valid followed by another key",
         R"([{"FBPrice": 0, "desc": "S", "exp": 1, "id": 1, "name": "n", "price": 5, "type": 1, "valid": 86400, "x": 1}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "5", "1", "-"}}}},
        {"valid followed by a blank",
         R"([{"FBPrice": 0, "desc": "S", "exp": 1, "id": 1, "name": "n", "price": 5, "type": 1, "valid": 86400 }]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "5", "1", "-"}}}},
        {"no valid key: the remainder less eight bytes",
         R"([{"FBPrice": 0, "desc": "S", "exp": 1, "id": 1, "name": "n", "price": 5, "type": 1, "ttl": 172800}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "5", "1", "2"}}}},
        {"no valid key and a short remainder",
         R"([{"FBPrice": 0, "desc": "S", "exp": 1, "id": 1, "name": "n", "price": 5, "type": 1, "v": 9}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "5", "1", "-"}}}},
        {"escaped quote cuts the name",
         R"([{"FBPrice": 0, "desc": "S", "exp": 1, "id": 1, "name": "a\"b", "price": 5, "type": 1, "valid": 0}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "a\\", "5", "1", "-"}}}},
        {"missing keys give empty cells",
         R"([{"FBPrice": 0, "exp": 3, "price": 5}]})",
         {CatalogueRow{{"", "", "-", "", "", "3", "-"}}}},
        {"last record without a closing brace",
         R"([{"FBPrice": 0, "desc": "S", "exp": 5)",
         {CatalogueRow{{"", "", "-", "", "", "", "-"}}}},
        {"FBPrice without an opening brace", R"([{ "FBPrice": 3}]})", {}},
        {"a string ending a record joins it to the next",
         R"([{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "name": "n", "price": 5, "type": 1, "valid": 0, "note": "x"}, )"
         R"({"FBPrice": 0, "desc": "T", "exp": 6, "id": 2, "name": "m", "price": 6, "type": 2, "valid": 86400}]})",
         {CatalogueRow{{"1", "S", gbk::kBackground, "n", "5", "5", "-"}}}},
        {"records outside the item text are ignored",
         R"([]}</item_info><item_info>{"item_info": [{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "name": "n", "price": 5, "type": 1, "valid": 0}]})",
         {}},
        // Double-byte characters whose trail byte is a brace, a quote-free
        // backslash or an opening brace stay inside their values.
        {"GBK trail bytes that look like markers",
         "[{\"FBPrice\": 0, \"desc\": \"\xB4\xBA\x81}\", \"exp\": 5, \"id\": 9, \"name\": "
         "\"\x81}\x81{\x81\\ok\x81}\", "
         "\"price\": 5, \"type\": 4, \"valid\": 86400}]}",
         {CatalogueRow{{"9", "\xB4\xBA\x81}", gbk::kKennel, "\x81}\x81{\x81\\ok\x81}", "5", "5", "1"}}}},
    };
    // A record ends at the first closing brace that is not the trail byte of a double-byte
    // character; with no such brace a row still comes out, but its cells are empty. A quote, brace
    // and comma in a row are deleted before records are read, so a record ending in a string
    // swallows the next one and the two give one row.
    for (const FarmCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunReader(ReadFarmRows, Wrap(c.items)).rows, c.rows);
    }
}

// The items lie between the outer item_info key and a closing tag behind it. Each text here lacks
// one of the two, spells the key with a capital, or has the tag only ahead of the key, so no pass
// starts and the opening pump stands alone.
TEST(FarmReader, TextsWithoutItemsGiveNoRows)
{
    const std::string texts[] = {
        "",
        R"(<item_info>[{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "price": 5}]</item_info>)",
        R"({"Item_info": [{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "price": 5}]}</item_info>)",
        R"({"item_info": [{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "price": 5}]})",
        R"(</item_info>{"item_info": [{"FBPrice": 0, "desc": "S", "exp": 5, "id": 1, "price": 5}]})",
    };
    for (const std::string& text : texts) {
        const ReaderLog log = RunReader(ReadFarmRows, text);
        EXPECT_TRUE(log.rows.empty()) << text;
        EXPECT_EQ(log.calls, "P") << text;
    }
}

// A pass pumps whether or not it yields a row. The blank after the brace spoils the record marker
// in the first text, yet a second P is logged; the cut-off record in the second text adds an R for
// its row of empty cells.
TEST(FarmReader, PumpsAtEveryPassEvenTheLast)
{
    EXPECT_EQ(RunReader(ReadFarmRows, Wrap(R"([{ "FBPrice": 3}]})")).calls, "PP");
    EXPECT_EQ(RunReader(ReadFarmRows, Wrap(R"([{"FBPrice": 0, "desc": "S", "exp": 5)")).calls, "PPR");
}

// The count is divided by four and the remainder dropped: 7 gives 1 and 40001 gives 10000.
TEST(StatisticsCaption, CountsWholeSetsOfFour)
{
    // The number is joined on at run time, since a digit written straight after a hex escape would
    // be read as part of it.
    const std::string prefix = "\xCD\xB3\xBC\xC6\xA3\xBA\xB9\xB2";
    const std::string suffix = "\xCC\xD7";
    EXPECT_EQ(StatisticsCaption(0), prefix + "0" + suffix);
    EXPECT_EQ(StatisticsCaption(7), prefix + "1" + suffix);
    EXPECT_EQ(StatisticsCaption(8), prefix + "2" + suffix);
    EXPECT_EQ(StatisticsCaption(40001), prefix + "10000" + suffix);
}

} // namespace
