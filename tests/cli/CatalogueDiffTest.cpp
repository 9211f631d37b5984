// velkor-catalogue diff: pairs of catalogues compared row by row (added,
// removed, changed, repeated IDs, identical, empty), then whole command lines
// on the two bundled farm samples: formats, --ids, --where, --sort and the
// exit codes.

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "CatalogueCommand.h"
#include "CatalogueDiff.h"
#include "CommandOutcome.h"
#include "ScratchFolder.h"
#include "TestFiles.h"
#include "TestRows.h"

namespace {

// A row of ASCII cells: ID, then the item name and the price; the rest fixed.
CatalogueRow Row(const std::string& id, const std::string& name = "item", const std::string& price = "100")
{
    // The fixed cells make two rows with one ID differ at most in name or price, the two cells
    // Describe prints for a change. Row("1") on both sides is therefore an identical row.
    return MakeRow({.id = id, .itemName = name, .price = price, .experience = "5", .validDays = "-"});
}

// One change as "+ID", "-ID" or "~ID:old name/new name:old price/new price".
std::string Describe(const RowChange& change)
{
    // For a removal `row` is the old catalogue's row, otherwise the new one's, so the ID can be
    // read before the kind is known.
    const std::string& id = change.row->cells[CatalogueRow::Id];
    // There is no default: a change breaks out to the return below, which reads `old`. A new kind
    // without a case of its own would also end up there, so it needs one if it carries no old row.
    switch (change.kind) {
    case RowChange::Kind::Added:
        return "+" + id + ":" + change.row->cells[CatalogueRow::ItemName];
    case RowChange::Kind::Removed:
        return "-" + id + ":" + change.row->cells[CatalogueRow::ItemName];
    case RowChange::Kind::Changed:
        break;
    }
    // Name and price are printed even when equal, so "~9:y/y:100/200" says that the price of 9
    // went from 100 to 200 and its name stayed.
    return "~" + id + ":" + change.old->cells[CatalogueRow::ItemName] + "/" +
           change.row->cells[CatalogueRow::ItemName] + ":" + change.old->cells[CatalogueRow::Price] + "/" +
           change.row->cells[CatalogueRow::Price];
}

// The expected lists are compared as whole vectors, so the order and number of the changes matter
// as much as their content. Unchanged rows must leave no entry.
TEST(CatalogueDiffTest, CatalogueRowsComparedById)
{
    // Among the cases, 9, 10 and 100 tell numeric order from text order, which would put 9 last.
    // With a repeated ID, identical rows are matched before the rest: from a, b against b, c the
    // two b's drop out and a/c remains as one change. From a, b, a against a, c one a drops out, b
    // pairs with c, and the second a is left over as removed.
    const struct
    {
        const char* name;
        std::vector<CatalogueRow> olds;
        std::vector<CatalogueRow> news;
        std::vector<std::string> changes;
    } cases[] = {
        {"identical", {Row("1"), Row("2")}, {Row("1"), Row("2")}, {}},
        {"both empty", {}, {}, {}},
        {"the same rows in another order", {Row("2"), Row("1")}, {Row("1"), Row("2")}, {}},
        {"all added to an empty one", {}, {Row("2", "b"), Row("1", "a")}, {"+1:a", "+2:b"}},
        {"all removed", {Row("1", "a")}, {}, {"-1:a"}},
        {"added, removed and changed, in the IDs' numeric order",
         {Row("10", "x"), Row("9", "y", "100"), Row("2", "z")},
         {Row("9", "y", "200"), Row("100", "w"), Row("2", "z")},
         {"~9:y/y:100/200", "-10:x", "+100:w"}},
        {"IDs that are not integers come last, in text order",
         {Row("b"), Row("5")},
         {Row("a"), Row("5"), Row("")},
         {"+:item", "+a:item", "-b:item"}},
        {"IDs of one value but another text are other IDs",
         {Row("010")},
         {Row("10")},
         {"-010:item", "+10:item"}},
        {"a repeated ID: the identical row pairs first, wherever it stands",
         {Row("7", "a"), Row("7", "b")},
         {Row("7", "b"), Row("7", "c")},
         {"~7:a/c:100/100"}},
        {"a repeated ID: the rest pair in catalogue order",
         {Row("7", "a"), Row("7", "b")},
         {Row("7", "c"), Row("7", "d")},
         {"~7:a/c:100/100", "~7:b/d:100/100"}},
        {"a repeated ID: one more occurrence is added",
         {Row("7", "a")},
         {Row("7", "a"), Row("7", "a")},
         {"+7:a"}},
        {"a repeated ID: one fewer, the changed row pairs first",
         {Row("7", "a"), Row("7", "b"), Row("7", "a")},
         {Row("7", "a"), Row("7", "c")},
         {"~7:b/c:100/100", "-7:a"}},
        {"repeated on both sides and identical", {Row("7"), Row("7")}, {Row("7"), Row("7")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> described;
        // The loop keeps the returned changes alive until it ends, and the rows compared belong to
        // the table, which outlives them.
        for (const RowChange& change : CompareCatalogues(c.olds, c.news))
            described.push_back(Describe(change));
        EXPECT_EQ(described, c.changes);
    }
}

// Whole texts, as diff reads them: rows that are views of the texts, whose
// joints the farm reader deletes in place, and the cells the readers make.
TEST(CatalogueDiffTest, CatalogueTextsComparedAsTheirRows)
{
    // Puts the records into the farm file's frame, a JSON object with a closing tag behind it.
    const auto farm = [](const std::string& records) {
        return R"({"item_info": [)" + records + "]}</item_info>";
    };
    // The arguments go into the JSON unescaped, which the cases use. The name `x"},` closes its
    // string early and leaves a joint for the reader to delete, after which the name reads x. In
    // the same way `c"},` reads c, so row 3 counts as unchanged. A type of 01 also arrives as
    // written.
    const auto record = [](const std::string& id, const std::string& name, const std::string& type,
                           const std::string& valid) {
        return R"({"FBPrice": 0, "desc": "s", "exp": 5, "id": )" + id + R"(, "name": ")" + name +
               R"(", "price": 100, "type": )" + type + R"(, "valid": )" + valid + "}";
    };
    // In the case of made cells, 86400 and 86401 seconds both give one day and types 1 and 01 the
    // same type cell, so row 1 is not reported. Row 2 goes from type 4 to 3, which Describe
    // doesn't print, hence the equal halves of "~2:b/b:100/100".
    const struct
    {
        const char* name;
        CatalogueKind kind;
        std::string olds;
        std::string news;
        std::vector<std::string> changes;
    } cases[] = {
        {"joints deleted before the changed row and after it",
         CatalogueKind::Farm,
         farm(record("1", "a", "1", "0") + ", " + record("2", "b", "1", "0") + ", " +
              record("3", "c", "1", "0")),
         farm(record("1", "a", "1", "0") + ", " + record("2", "x\"},", "1", "0") + ", " +
              record("3", "c\"},", "1", "0")),
         {"~2:b/x:100/100"}},
        {"made cells equal though their codes differ",
         CatalogueKind::Farm,
         farm(record("1", "a", "1", "86400") + ", " + record("2", "b", "4", "0")),
         farm(record("1", "a", "01", "86401") + ", " + record("2", "b", "3", "0")),
         {"~2:b/b:100/100"}},
        {"pasture",
         CatalogueKind::Pasture,
         R"([{"itemId":7,"itemName":"a","itemType":101,"itemValidTime":0,"price":5,"exp":1}])",
         R"([{"itemId":7,"itemName":"a","itemType":101,"itemValidTime":0,"price":6,"exp":1},)"
         R"({"itemId":8,"itemName":"","itemType":1,"itemValidTime":0,"price":6,"exp":1}])",
         {"~7:a/a:5/6", "+8:"}},
        {"empty texts", CatalogueKind::Farm, "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the farm reader edits its text in place, so it gets copies. They
        // are declared before `compared` because its rows are views into them: they must stay
        // alive and untouched as long as the changes are read.
        std::string olds = c.olds;
        std::string news = c.news;
        const TextComparison compared = CompareCatalogueTexts(c.kind, olds, news);
        std::vector<std::string> described;
        for (const RowChange& change : compared.changes)
            described.push_back(Describe(change));
        EXPECT_EQ(described, c.changes);
    }
}

// Rows the index cannot hold in its usual 32 bytes: a cell longer than 64 KB,
// cells far apart, more distinct made cells (day counts) than it numbers.
TEST(CatalogueDiffTest, RowsBeyondTheIndexsShortLayout)
{
    // 70,000 bytes is more than a 16-bit length can hold (65,535). The name is the same in both
    // catalogues, so the change of price has to be found beside it.
    const std::string longName(70000, 'n');
    std::vector<CatalogueRow> olds = {Row("1", longName, "100"), Row("2", "a")};
    std::vector<CatalogueRow> news = {Row("1", longName, "200"), Row("2", "a")};
    // At 40,000 bytes this cell is under 64 KB itself; it stands for the cells far apart. Both
    // rows get a string of their own with equal content, and row 2 must not be reported.
    olds[1].cells[CatalogueRow::SuitSeries] = std::string(40000, 's');
    news[1].cells[CatalogueRow::SuitSeries] = std::string(40000, 's');
    std::vector<std::string> described;
    for (const RowChange& change : CompareCatalogues(olds, news))
        described.push_back(Describe(change));
    EXPECT_EQ(described, std::vector<std::string>{"~1:" + longName + "/" + longName + ":100/200"});

    // 40,000 records, each valid for a day count of its own (forward and
    // backward: a validity's days stay within 24,855); every 1,000th dearer
    // in the new text.
    std::string oldText = R"({"item_info": [)";
    // Copied before any record is added, so both texts open alike.
    std::string newText = oldText;
    for (int id = 1; id <= 40000; ++id) {
        const auto record = [id](int price) {
            // IDs 1 to 20,000 get 1 to 20,000 days and IDs 20,001 to 40,000 get -1 to -20,000,
            // which makes 40,000 distinct counts without zero. The largest product, 20,000 * 86400
            // = 1,728,000,000, fits a 32-bit int; 40,000 days would overflow it. The last record
            // too is followed by a comma, so the test relies on the farm reader accepting one
            // before the bracket.
            return R"({"FBPrice": 0, "desc": "s", "exp": 5, "id": )" + std::to_string(id) +
                   R"(, "name": "a", "price": )" + std::to_string(price) + R"(, "type": 1, "valid": )" +
                   std::to_string((id <= 20000 ? id : 20000 - id) * 86400) + "}, ";
        };
        oldText += record(100);
        // The IDs 1000, 2000 and so on to 40000 cost 200 here, which gives the 40 changes expected
        // below.
        newText += record(id % 1000 == 0 ? 200 : 100);
    }
    oldText += "]}</item_info>";
    newText += "]}</item_info>";
    const TextComparison compared = CompareCatalogueTexts(CatalogueKind::Farm, oldText, newText);
    // An assertion that stops the test, since back() on an empty list would be undefined.
    ASSERT_EQ(compared.changes.size(), 40u);
    // Changes come in numeric order of ID, so the last is 40000, whose days are 20000 - 40000 =
    // -20000.
    EXPECT_EQ(compared.changes.back().row->cells[CatalogueRow::ValidDays], "-20000");
    EXPECT_EQ(compared.changes.back().old->cells[CatalogueRow::Price], "100");
    EXPECT_EQ(compared.changes.back().row->cells[CatalogueRow::Price], "200");
}

const std::string kOld = std::string(VELKOR_SAMPLES_DIR) + "/data_zh_CN_v_252.xml";
const std::string kNew = std::string(VELKOR_SAMPLES_DIR) + "/data_zh_CN_v_253.xml";

// Must stay above kSampleDiff, which is built from it when the program starts: globals of one
// source file are initialised in the order they are written.
const std::string kHeader = "状态\tID号\t套装系列\t类型\t单品名称\t价格\t经验\t有效期(天)\n";

// The second sample against the first: two prices or experiences, a name and
// a validity changed, one suit (2021 to 2024) withdrawn, one added at the end,
// and 2004 listed a second time.
const std::string kSampleDiff =
    kHeader + "changed\t2001\t音乐假日\t背景\t音乐假日背景\t58000→60000\t203\t-\n"
              "changed\t2003\t音乐假日\t栅栏\t音乐假日栅栏\t12000\t60→65\t-\n"
              "added\t2004\t音乐假日\t狗窝\t音乐假日狗窝\t18000\t60\t90\n"
              "changed\t2005\t江南乐园\t背景\t江南乐园背景→江南乐园背景（新）\t88000\t303\t7\n"
              "changed\t2010\t欧式时光\t屋子\t欧式时光小屋\t88000\t293\t-→30\n"
              "removed\t2021\t日式小镇2代\t背景\t日式小镇2代背景\t6000\t40\t-\n"
              "removed\t2022\t日式小镇2代\t屋子\t日式小镇2代小屋\t9000\t40\t-\n"
              "removed\t2023\t日式小镇2代\t栅栏\t日式小镇2代栅栏\t58000\t203\t7\n"
              "removed\t2024\t日式小镇2代\t狗窝\t日式小镇2代狗窝\t9000\t50\t-\n";

TEST(CatalogueDiffCommandTest, TheSamplesDifferInAFewRows)
{
    // Without options the output is the tab-separated table, where a changed cell reads old→new
    // and an unchanged one stands once.
    const Outcome diff = RunCommand({"diff", "farm", kOld, kNew});
    EXPECT_EQ(diff.exitCode, kDiffDifferent);
    EXPECT_EQ(diff.err, "");
    // Has to stop the test on a mismatch: with a shorter output the substr below would throw.
    ASSERT_EQ(diff.out.substr(0, kSampleDiff.size()), kSampleDiff);
    // Then the new suit's four rows, and nothing else.
    const std::string rest = diff.out.substr(kSampleDiff.size());
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 4) << rest;
    // rfind with position 0 tests for a prefix without searching further, so this looks at the
    // first of the four rows.
    EXPECT_EQ(rest.rfind("added\t", 0), 0u) << rest;
    EXPECT_NE(rest.find("春节庙会狗窝"), std::string::npos) << rest;
}

TEST(CatalogueDiffCommandTest, FormatsIdsWhereAndSort)
{
    // The UTF-8 byte-order mark, which --excel puts before the header.
    const std::string bom = "\xEF\xBB\xBF";
    // Some expectations rest on the samples' numbers. "price<60000" keeps 2001 by its old 58000,
    // though its new price is 60000. Sorting by days uses the new value: 2010 went from '-' to 30
    // and so stands between 7 and 90. --ids lists added rows, and up to ID 2010 that is 2004
    // alone, so no comma follows it.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string expected; // the start of the output
    } cases[] = {
        {"csv, a changed cell quoted only when it must be",
         {"--format", "csv"},
         "状态,ID号,套装系列,类型,单品名称,价格,经验,有效期(天)\r\n"
         "changed,2001,音乐假日,背景,音乐假日背景,58000→60000,203,-\r\n"},
        {"csv for spreadsheets: a change from '-' is no formula",
         {"--format", "csv", "--excel", "--where", "id=2010"},
         bom + "状态,ID号,套装系列,类型,单品名称,价格,经验,有效期(天)\r\n"
               "changed,2010,欧式时光,屋子,欧式时光小屋,88000,293,'-→30\r\n"},
        {"json: new values under their keys, the old ones beside them",
         {"--format", "json", "--where", "id<=2003"},
         "[\n"
         R"({"status":"changed","id":"2001","suit":"音乐假日","type":"背景","name":"音乐假日背景","price":"60000","exp":"203","days":"-","old":{"price":"58000"}},)"
         "\n"
         R"({"status":"changed","id":"2003","suit":"音乐假日","type":"栅栏","name":"音乐假日栅栏","price":"12000","exp":"65","days":"-","old":{"exp":"60"}})"
         "\n]\n"},
        {"the added rows' IDs, joined", {"--ids"}, "2004,"},
        {"--where keeps a changed row when its old row matches",
         {"--where", "price<60000", "--where", "type=背景"},
         kHeader + "changed\t2001\t音乐假日\t背景\t音乐假日背景\t58000→60000\t203\t-\n"
                   "removed\t2021\t日式小镇2代\t背景\t日式小镇2代背景\t6000\t40\t-\n"},
        {"--where on text", {"--where", "name~（新）"}, kHeader + "changed\t2005\t"},
        {"--sort by a changed row's new value, descending",
         {"--sort", "价格:desc", "--where", "price>=60000"},
         kHeader + "changed\t2005\t"},
        // A row kept is a row printed: '-' sorts after the integers, in
        // either direction, never ending the run as an export's sort does.
        {"--sort by a column with '-', ascending",
         {"--sort", "days", "--where", "id<=2010", "--format", "csv"},
         "状态,ID号,套装系列,类型,单品名称,价格,经验,有效期(天)\r\n"
         "changed,2005,江南乐园,背景,江南乐园背景→江南乐园背景（新）,88000,303,7\r\n"
         "changed,2010,欧式时光,屋子,欧式时光小屋,88000,293,-→30\r\n"
         "added,2004,音乐假日,狗窝,音乐假日狗窝,18000,60,90\r\n"
         "changed,2001,音乐假日,背景,音乐假日背景,58000→60000,203,-\r\n"
         "changed,2003,音乐假日,栅栏,音乐假日栅栏,12000,60→65,-\r\n"},
        {"--sort by a column with '-', descending",
         {"--sort", "days:desc", "--where", "id<=2010", "--ids"},
         "2004\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"diff", "farm", kOld, kNew};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = RunCommand(args);
        EXPECT_EQ(outcome.exitCode, kDiffDifferent);
        EXPECT_EQ(outcome.err, "");
        // Compares just the start, so a case can leave out later rows. An output shorter than
        // expected still fails, because substr then returns all of it.
        EXPECT_EQ(outcome.out.substr(0, c.expected.size()), c.expected);
    }
}

// Makes a pasture catalogue from pairs of ID and days, given in seconds as the format has them. 0
// days becomes the cell '-', type 101 becomes 背景 and the description "s" the suit.
std::string PastureText(const std::vector<std::pair<int, int>>& idsAndValidDays)
{
    std::string text = "[";
    for (const auto& [id, days] : idsAndValidDays) {
        // The text already holds "[", so a size above 1 means that a record has been written and a
        // comma is due.
        text += text.size() > 1 ? "," : "";
        text += R"({"itemId":)" + std::to_string(id) + R"(,"itemName":"n","itemDesc":"s","itemType":101,)" +
                R"("itemValidTime":)" + std::to_string(days * 86400) + R"(,"price":1,"exp":1,"level":1})";
    }
    return text + "]";
}

// The command of the read-me: rows whose validity went from a number to '-'
// are kept by their old row, and still sort, after the integers.
TEST(CatalogueDiffCommandTest, AKeptRowSortsWhateverItsCellHolds)
{
    const ScratchFolder folder("velkor-diff-");
    const std::filesystem::path old = folder.File("old.txt");
    WriteFile(old, PastureText({{1, 7}, {2, 2}, {3, 5}}));
    // The old catalogue comes from the file, the new one from standard input, passed as
    // RunCommand's second argument. The days go 7 to '-', 2 to 3 and 5 to 4. Row 1 passes "days>0"
    // by its old 7 alone; sorted by the new values, the IDs come out as 2, 3, 1.
    const Outcome outcome =
        RunCommand({"diff", "pasture", old.string(), "-", "--where", "days>0", "--sort", "days"},
                   PastureText({{1, 0}, {2, 3}, {3, 4}}));
    EXPECT_EQ(outcome.exitCode, kDiffDifferent);
    EXPECT_EQ(outcome.err, "");
    const std::string header = "状态\tID号\t套装系列\t类型\t单品名称\t价格\t经验\t有效期(天)\n";
    EXPECT_EQ(outcome.out, header + "changed\t2\ts\t背景\tn\t1\t1\t2→3\n"
                                    "changed\t3\ts\t背景\tn\t1\t1\t5→4\n"
                                    "changed\t1\ts\t背景\tn\t1\t1\t7→-\n");
}

TEST(CatalogueDiffCommandTest, ExitCodesAsDiffHasThem)
{
    // The same catalogue, read once from a file and once from standard input.
    const Outcome same = RunCommand({"diff", "farm", kOld, "-"}, ReadFile(kOld));
    EXPECT_EQ(same.exitCode, kDiffSame);
    // The header is printed even when no row follows it.
    EXPECT_EQ(same.out, kHeader);

    // Different, but not in the rows kept.
    const Outcome kept = RunCommand({"diff", "farm", kOld, kNew, "--where", "id<2000", "--format", "json"});
    // The exit code follows the rows kept, not the whole catalogues: these two differ, but not
    // below ID 2000. JSON without rows is still a complete, empty array.
    EXPECT_EQ(kept.exitCode, kDiffSame);
    EXPECT_EQ(kept.out, "[]\n");

    const Outcome missing = RunCommand({"diff", "farm", kOld, kOld + ".missing"});
    EXPECT_EQ(missing.exitCode, kDiffTrouble);
    EXPECT_EQ(missing.out, "");
    // Only the start is compared, as the reason after the colon is left open.
    EXPECT_EQ(missing.err.rfind("velkor-catalogue: cannot read " + kOld + ".missing: ", 0), 0u)
        << missing.err;

    // 0xE6 opens a three-byte UTF-8 sequence, and 0x41 is no continuation byte. The A's are
    // written as escapes because "\xE6AA" would be read as one longer hexadecimal escape.
    const Outcome malformed = RunCommand({"diff", "farm", kOld, "-"}, "\xE6\x41\x41");
    EXPECT_EQ(malformed.exitCode, kDiffTrouble);
    EXPECT_EQ(malformed.err, "velkor-catalogue: standard input: the farm catalogue is not valid UTF-8\n");

    const struct
    {
        std::vector<std::string> args;
        // Without the program's name, which the check below puts in front.
        std::string problem;
    } usage[] = {
        {{"diff", "farm", kOld}, "diff needs farm or pasture, OLD and NEW"},
        {{"diff", "farm", kOld, kNew, kNew}, "diff compares two sources, '" + kNew + "' is one too many"},
        {{"diff", "garden", kOld, kNew}, "'garden' is neither farm nor pasture"},
        {{"diff", "farm", "-", "-"}, "OLD and NEW cannot both be standard input"},
        {{"diff", "farm", kOld, kNew, "--where", "price"},
         "--where: 'price' has no operator (= != < <= > >= ~)"},
    };
    for (const auto& c : usage) {
        SCOPED_TRACE(c.problem);
        const Outcome outcome = RunCommand(c.args);
        EXPECT_EQ(outcome.exitCode, kExitUsage);
        // Compares the first line of the error output; whatever follows it is not checked.
        EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "velkor-catalogue: " + c.problem);
    }
}

} // namespace
