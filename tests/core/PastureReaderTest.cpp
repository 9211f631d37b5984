/*
 * Checks ReadPastureRows on a fixture and on short texts, which go to RunReader as they stand,
 * with no wrapper around them. The log's rows show how records and fields were cut, and its calls,
 * P for a pump and R for a row, show the order of the work. The rules are close to the farm
 * reader's but not the same: keys are matched without a blank after the colon, and the type is not
 * trimmed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CatalogueReader.h"
#include "CatalogueTestSupport.h"
#include "TestFiles.h"

namespace {

TEST(PastureReader, WorkedExample)
{
    const ReaderLog log =
        RunReader(ReadPastureRows, ReadFile(VELKOR_FIXTURES_DIR "/core/pasture_worked_example.txt"));
    const std::vector<CatalogueRow> expected = {
        CatalogueRow{{"3001", "Ranch", gbk::kBackground, "Fence", "1200", "30", "-"}},
        CatalogueRow{{"3002", "Ranch", "-", "Gate", "800", "20", "7"}},
    };
    // The calls split into P, PR, PR, P: the start, two passes with a row and a last pass without
    // one.
    EXPECT_EQ(log.rows, expected);
    EXPECT_EQ(log.calls, "PPRPRP");
}

struct PastureCase
{
    const char* name;
    std::string text;
    std::vector<CatalogueRow> rows;
};

// A 0 right behind "price": skips the record whatever follows it, so 05 is skipped too, while a
// blank before the 0 keeps the record. The exp value is compared whole: 0 skips and 00 stays. It
// also needs a comma behind it, so an exp that ends the record gives an empty cell, which is not
// 0, and the row is kept.
TEST(PastureReader, RecordRules)
{
    // Each field is searched for behind the last one found, so an itemName ahead of itemId is
    // lost. A missing key moves nothing, and the later fields are still read: 172800 gives 2 days.
    // The type is converted untrimmed, so a blank behind 101 costs it its name.
    const PastureCase cases[] = {
        {"price 0 at the very end of the record",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"exp":5,"x":1,"price":0}])",
         {}},
        {"price 0 followed by more digits still skips",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price":05,"exp":5,"x":1}])",
         {}},
        {"price with a blank is kept",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price": 0,"exp":5,"x":1}])",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", " 0", "5", "-"}}}},
        {"exp 00 is kept",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":86400,"price":3,"exp":00,"x":1}])",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", "3", "00", "1"}}}},
        {"exp 0 is skipped",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price":3,"exp":0,"x":1}])",
         {}},
        {"exp as the last field is empty",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price":3,"exp":30}])",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", "3", "", "-"}}}},
        {"type with a leading blank converts, with a trailing one not",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType": 101,"itemValidTime":0,"price":3,"exp":1,"x":1},)"
         R"({"itemId":2,"itemName":"m","itemDesc":"d","itemType":101 ,"itemValidTime":0,"price":3,"exp":1,"x":1}])",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", "3", "1", "-"}},
          CatalogueRow{{"2", "d", "-", "m", "3", "1", "-"}}}},
        {"an enclosing object opens the first record",
         R"({"items":[{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price":3,"exp":1,"x":1}]})",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", "3", "1", "-"}}}},
        {"keys out of order lose the earlier one",
         R"([{"itemName":"n","itemId":1,"itemDesc":"d","itemType":101,"itemValidTime":0,"price":3,"exp":1,"x":1}])",
         {CatalogueRow{{"1", "d", gbk::kBackground, "", "3", "1", "-"}}}},
        {"a missing key consumes nothing",
         R"([{"itemId":1,"itemDesc":"d","itemValidTime":172800,"price":3,"exp":1,"x":1}])",
         {CatalogueRow{{"1", "d", "-", "", "3", "1", "2"}}}},
        {"cut off behind the last itemId",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price":3,"exp":1,"x":1},{"itemId":2,"itemN)",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", "3", "1", "-"}},
          CatalogueRow{{"", "", "-", "", "", "", "-"}}}},
        {"cut off before the last itemId",
         R"([{"itemId":1,"itemName":"n","itemDesc":"d","itemType":101,"itemValidTime":0,"price":3,"exp":1,"x":1},{"item)",
         {CatalogueRow{{"1", "d", gbk::kBackground, "n", "3", "1", "-"}}}},
        {"itemId without any brace", R"("itemId":1,"itemName":"n","price":3,"exp":1,)", {}},
        {"GBK trail bytes that look like markers",
         "[{\"itemId\":7,\"itemName\":\"\x81}\xC5\xA3\x81{\x81\\\",\"itemDesc\":\"\x81}\",\"itemType\":101,"
         "\"itemValidTime\":0,\"price\":3,\"exp\":1,\"x\":1}]",
         {CatalogueRow{{"7", "\x81}", gbk::kBackground, "\x81}\xC5\xA3\x81{\x81\\", "3", "1", "-"}}}},
    };
    // A record opens at a brace ahead of itemId, which may belong to an enclosing object; without
    // any brace there is no row. A text cut off behind the last itemId key still gives a row, with
    // empty cells, but one cut inside the key gives none.
    for (const PastureCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunReader(ReadPastureRows, c.text).rows, c.rows);
    }
}

TEST(PastureReader, TextsWithoutRecordsGiveNoRows)
{
    for (const std::string text : {"", "[{}]", R"([{"ItemId":1,"price":3,"exp":1,"x":1}])"}) {
        const ReaderLog log = RunReader(ReadPastureRows, text);
        EXPECT_TRUE(log.rows.empty()) << text;
        EXPECT_EQ(log.calls, "P") << text;
    }
}

} // namespace
