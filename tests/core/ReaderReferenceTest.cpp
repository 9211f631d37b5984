// The readers work on views and remember their searches; here they are held
// against the rules applied step by step, on the sample catalogues and on
// generated awkward texts.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "CatalogueReader.h"
#include "CatalogueTestSupport.h"
#include "TestFiles.h"
#include "TextCut.h"

namespace {

using namespace std::string_literals;

// Pieces that make and break records: markers whole and in parts, the skip
// values, double-byte characters whose trail byte is a marker byte, lone lead
// bytes and zero bytes.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += pieces[random() % pieces.size()];
    return text;
}

const std::vector<std::string> kSharedPieces = {
    "0",      "5",      "120",   " 2 ",  "86400", ", ",   ",",        "\"",    "}",
    "{",      "}, ",    "\"},",  "]}",   " ",     "\n",   "\xB4\xBA", "\x81}", "\x81{",
    "\x81\\", "\x81\"", "\x81,", "\x81", "\xFE",  "\x80", "\0"s,      "$1F",   "-",
};

std::vector<std::string> With(std::vector<std::string> pieces, std::initializer_list<std::string> more)
{
    pieces.insert(pieces.end(), more);
    return pieces;
}

std::string FarmRecord(std::mt19937& random)
{
    static const char* exps[] = {"120", "0", "00", " 0", "60"};
    static const char* prices[] = {"36000", "0", "0 ", "9000"};
    // Names ending on a whole double-byte character, on a lone lead byte (which
    // takes the closing quote as its trail) and on marker-like trail bytes.
    static const char* names[] = {"house",  "\xB4\xBA\xC8\xD5\x81}",    "\x81{\x81\\x",
                                  "a\\\"b", "\xB4\xBA\xC8\xD5\xCE\xDD", "\xB4\xBA\xC8"};
    return R"({"FBPrice": 0, "desc": ")" + std::string(names[random() % 6]) + R"(", "exp": )" +
           exps[random() % 5] + R"(, "id": )" + std::to_string(random() % 5000) + R"(, "name": ")" +
           names[random() % 6] + R"(", "price": )" + prices[random() % 4] + R"(, "type": )" +
           std::to_string(random() % 6) + R"(, "valid": )" + (random() % 2 ? "2592000" : "0") + "}";
}

TEST(ReaderReference, FarmOnGeneratedTexts)
{
    const auto pieces =
        With(kSharedPieces, {R"({"FBPrice": )", R"({"FBPrice":)", R"("FBPrice":)", R"("desc": ")",
                             R"("exp": )", R"("id": )", R"("name": ")", R"("price": )", R"("price": 0,)",
                             R"("type": )", R"("valid": )", "</item_info>", R"({"item_info": )"});
    std::mt19937 random(252);
    for (int round = 0; round < 3000; ++round) {
        std::string text = RandomText(random, pieces, random() % 6) + R"({"item_info": [)";
        const std::size_t records = random() % 6;
        for (std::size_t r = 0; r < records; ++r) {
            // A good record, now and then with some bytes changed or a piece spliced in.
            std::string record = FarmRecord(random);
            if (random() % 3 == 0)
                record.insert(random() % record.size(), pieces[random() % pieces.size()]);
            if (random() % 4 == 0)
                record.erase(random() % record.size(), random() % 12);
            text += record + (random() % 2 ? ", " : "");
            text += RandomText(random, pieces, random() % 3);
        }
        text += RandomText(random, pieces, random() % 20);
        if (random() % 4)
            text += "]}</item_info>";
        text += RandomText(random, pieces, random() % 4);

        ASSERT_EQ(RunReader(ReadFarmRows, text).rows, ReferenceFarm(text).rows)
            << testing::PrintToString(text);
        ASSERT_EQ(RunViewReader(CatalogueKind::Farm, text), ReferenceFarm(text).rows)
            << testing::PrintToString(text);
    }
}

std::string PastureRecord(std::mt19937& random)
{
    static const char* exps[] = {"30", "0", "00", " 0"};
    static const char* prices[] = {"1200", "0", " 0", "05"};
    static const char* names[] = {
        "Fence",       "\xC5\xA3\xC0\xB8\x81}", "\x81{\x81\\", "a\\\"b", "\xC5\xA3\xC0\xB8\xCE\xDD\xD7\xD3",
        "\xC5\xA3\xC0"};
    return R"({"itemId":)" + std::to_string(random() % 5000) + R"(,"itemName":")" + names[random() % 6] +
           R"(","itemDesc":")" + names[random() % 6] + R"(","itemType":)" + (random() % 2 ? "101" : "102") +
           R"(,"itemValidTime":)" + (random() % 2 ? "604800" : "0") + R"(,"price":)" + prices[random() % 4] +
           R"(,"exp":)" + exps[random() % 4] + (random() % 4 ? R"(,"level":1})" : "}");
}

TEST(ReaderReference, PastureOnGeneratedTexts)
{
    const auto pieces = With(kSharedPieces, {R"("itemId":)", R"("itemName":")", R"("itemDesc":")",
                                             R"("itemType":)", R"("itemValidTime":)", R"("price":)",
                                             R"("price":0)", R"("exp":)", "[", "{\"x\":{"});
    std::mt19937 random(936);
    for (int round = 0; round < 3000; ++round) {
        std::string text = RandomText(random, pieces, random() % 4) + "[";
        const std::size_t records = random() % 6;
        for (std::size_t r = 0; r < records; ++r) {
            std::string record = PastureRecord(random);
            if (random() % 3 == 0)
                record.insert(random() % record.size(), pieces[random() % pieces.size()]);
            if (random() % 4 == 0)
                record.erase(random() % record.size(), random() % 12);
            text += record + (random() % 2 ? "," : "");
            text += RandomText(random, pieces, random() % 3);
        }
        text += RandomText(random, pieces, random() % 20);

        ASSERT_EQ(RunReader(ReadPastureRows, text).rows, ReferencePasture(text).rows)
            << testing::PrintToString(text);
        ASSERT_EQ(RunViewReader(CatalogueKind::Pasture, text), ReferencePasture(text).rows)
            << testing::PrintToString(text);
    }
}

// Records in the game's own layout, each changed at one place where a block
// compare could misread it: long names and numbers, closing quotes and braces
// as trail bytes, lone lead bytes, records that run into the next one. Each is
// read in the middle of a catalogue, so that whole blocks lie behind it, at
// its very end, and behind another record with joints further on.
TEST(ReaderReference, UsualLayoutEdges)
{
    auto record = [](std::string desc, std::string name, std::string exp = "60", std::string id = "2001",
                     std::string price = "12000", std::string valid = "604800") {
        return R"({"FBPrice": 0, "desc": ")" + desc + R"(", "exp": )" + exp + R"(, "id": )" + id +
               R"(, "name": ")" + name + R"(", "price": )" + price + R"(, "type": 3, "valid": )" + valid +
               "}";
    };
    const std::string chinese = "\xD2\xF4\xC0\xD6\xBC\xD9\xC8\xD5"; // four characters
    const std::string cases[] = {
        record(chinese, chinese + "\xB1\xB3\xBE\xB0"),
        record(chinese + chinese + chinese, chinese + chinese + "x"),
        record("\xB1\"", "a"),                         // quote as a trail byte
        record("\xB1\"\xB1\"\xB1\"\xB1\"\xB1\"", "a"), // ...five times over
        record(chinese + "\xB1}", "a"),                // brace as a trail byte
        record(chinese + "\xB1", "a"),                 // lone lead byte takes the quote
        record("a}b", "c"),                            // brace that ends the record
        record("", ""),
        record("a", "b", "0"),
        record("a", "b", "60", "1", "0"),
        record("a", "b", "1234567890123456789", "12345678901234567", "1", "9999999999999999"),
        record("a", "b", "6\xB1", "2", "3", "4"),
        R"({"FBPrice": 0, "desc": "a", "exp": 60, "id": 1, "name": "b", "price": 2, "type": 3, "valid": 4 })",
        R"({"FBPrice": 0, "desc": "a", "exp": 60, "id": 1, "name": "b", "price": 2, "type": 3, "valid": 4)",
        R"({"FBPrice":0, "desc": "a", "exp": 60, "id": 1, "name": "b", "price": 2, "type": 3, "valid": 4})",
        R"({"FBPrice": 0, "desc": "a", "exp": 60, "id": 1, "name": "b", "price": 2, "type": 3, "valid": 4, "x": 1})",
    };
    const std::string after = record(chinese, chinese);
    // The last two texts put joints, which are deleted before any record is
    // read, behind records read in the usual layout: further on, and right
    // behind one, where deleting it makes the next record start.
    const std::string jointLater = R"(, {"FBPrice": 1"}, "exp": 5, "id": 3"},}]}</item_info>)";
    const std::string jointStart = R"({"},)" + after.substr(1) + "]}</item_info>";
    for (const std::string& c : cases)
        for (const std::string& joint : {", "s, ","s, ""s, "\xB1"s, R"("}, )"s})
            for (const std::string& text :
                 {R"({"item_info": [)" + c + joint + after + "]}</item_info>",
                  R"({"item_info": [)" + c + "</item_info>",
                  R"({"item_info": [)" + after + ", " + c + joint + after + jointLater,
                  R"({"item_info": [)" + after + ", " + c + jointStart}) {
                EXPECT_EQ(RunReader(ReadFarmRows, text).rows, ReferenceFarm(text).rows)
                    << testing::PrintToString(text);
                EXPECT_EQ(RunViewReader(CatalogueKind::Farm, text), ReferenceFarm(text).rows)
                    << testing::PrintToString(text);
            }
}

// Enough of the same rule-breaking record that the readers' remembered
// searches are used many times over; the reference is quadratic, so keep it small.
TEST(ReaderReference, LongRunsOfBrokenRecords)
{
    std::string farm = R"({"item_info": )";
    for (int i = 0; i < 300; ++i)
        farm += R"({}{"FBPrice":{ "FBPrice":)";
    farm += "\x81}"
            R"(})";
    for (int i = 0; i < 300; ++i)
        farm += R"({"FBPrice": 0, "exp": 1, "price": 2, "type": 1)";
    farm += "</item_info>";
    EXPECT_EQ(RunReader(ReadFarmRows, farm).rows, ReferenceFarm(farm).rows);

    std::string pasture;
    for (int i = 0; i < 300; ++i)
        pasture += "{}{{\x81}";
    pasture += R"("itemId":)";
    for (int i = 0; i < 300; ++i)
        pasture += R"({"itemId":1,"exp":3,)";
    const auto rows = RunReader(ReadPastureRows, pasture).rows;
    EXPECT_EQ(rows, ReferencePasture(pasture).rows);
    EXPECT_GT(rows.size(), 300u);
}

TEST(ReaderReference, Samples)
{
    const std::string farm = Utf8ToAnsi(ReadFile(VELKOR_SAMPLES_DIR "/data_zh_CN_v_252.xml"));
    ASSERT_FALSE(farm.empty());
    const std::vector<CatalogueRow> farmRows = RunReader(ReadFarmRows, farm).rows;
    EXPECT_GT(farmRows.size(), 1000u);
    EXPECT_EQ(farmRows, ReferenceFarm(farm).rows);

    const std::string pasture = ReadFile(VELKOR_SAMPLES_DIR "/mcitem.txt");
    const std::vector<CatalogueRow> pastureRows = RunReader(ReadPastureRows, pasture).rows;
    EXPECT_GT(pastureRows.size(), 500u);
    EXPECT_EQ(pastureRows, ReferencePasture(pasture).rows);

    // Names whose characters end in a brace or backslash byte leave their
    // records whole: a record cut short loses its later fields.
    for (const auto* rows : {&farmRows, &pastureRows})
        for (const CatalogueRow& row : *rows) {
            EXPECT_TRUE(StrToInt(row.cells[CatalogueRow::Id]).has_value()) << testing::PrintToString(row);
            EXPECT_FALSE(row.cells[CatalogueRow::ItemName].empty()) << testing::PrintToString(row);
            EXPECT_TRUE(StrToInt(row.cells[CatalogueRow::Experience]).has_value())
                << testing::PrintToString(row);
        }
    for (const CatalogueRow& row : farmRows)
        EXPECT_NE(row.cells[CatalogueRow::TypeName], "-") << testing::PrintToString(row);
}

} // namespace
