// velkor-catalogue's command lines: formats, sorting, the ID string, failures
// with their reasons and exit codes, usage errors. Most run in-process through
// RunCatalogueCommand; a few run the built program to check what only a real
// process shows (exit codes, standard input, standard error kept apart).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "CatalogueCommand.h"
#include "CatalogueLimit.h"
#include "ChildStatus.h"
#include "CommandOutcome.h"
#include "EndlessSources.h"
#include "LoopbackServer.h"
#include "ScratchFolder.h"
#include "ShellQuote.h"
#include "TestFiles.h"
#include "VelkorConfig.h"

namespace {

namespace fs = std::filesystem;

// Expected rows in the tests are copied from these two samples, so a change to their leading rows,
// prices or days cells has to be matched there. Tests that compare two runs with each other follow
// a changed sample by themselves.
const std::string kFarmSample = std::string(VELKOR_SAMPLES_DIR) + "/data_zh_CN_v_252.xml";
const std::string kPastureSample = std::string(VELKOR_SAMPLES_DIR) + "/mcitem.txt";

// Both headers carry their own line end, LF for tsv and CRLF for csv, so a test can append rows to
// them or compare them with the whole output of a catalogue without rows.
const std::string kTsvHeader = "ID号\t套装系列\t类型\t单品名称\t价格\t经验\t有效期(天)\n";
const std::string kCsvHeader = "ID号,套装系列,类型,单品名称,价格,经验,有效期(天)\r\n";

// A path as the command takes it on every system: UTF-8.
std::string Utf8PathText(const fs::path& path)
{
    // In C++20 u8string() yields char8_t, which does not convert to std::string, so the bytes are
    // copied over one by one. path.string() would not do: on Windows it gives the narrow system
    // encoding instead of UTF-8.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Builds one record by splicing the arguments in as they are, with no escaping. That lets a caller
// put a raw quote, tab, line break or backslash into a cell, so the result need not be strict
// JSON.
std::string PastureRecord(std::string_view id, std::string_view name, std::string_view desc,
                          std::string_view price, std::string_view exp)
{
    std::string record = "{";
    // An empty id drops the whole itemId key rather than writing an empty value; kGappedIdsPasture
    // gets its missing IDs this way. The id is not quoted here, so a caller who wants quotes
    // passes them, as in "7".
    if (!id.empty())
        record += R"("itemId":)" + std::string(id) + ",";
    // 86400 seconds are one day, which the expected tables show as 1 in the last column, and type
    // 101 shows there as 背景. Price and exp stand without quotes, so text such as =1+2 or @x can be
    // passed for them.
    record += R"("itemName":")" + std::string(name) + R"(","itemDesc":")" + std::string(desc) +
              R"(","itemType":101,"itemValidTime":86400,"price":)" + std::string(price) + R"(,"exp":)" +
              std::string(exp) + R"(,"level":1})";
    return record;
}

// Cells that each format must protect: a quote in the ID (a number value ends
// only at a comma), a tab, a line break, a comma and a backslash in the text
// cells, and cells a spreadsheet would run as formulas.
const std::string kAwkwardPasture = "[" + PastureRecord(R"("7")", "tab\tname", "a,b\\c", "=1+2", "5") + "," +
                                    PastureRecord("8", "line\nbreak", "-", "-5", "@x") + "]";

// IDs: missing (empty) first, then 1001, missing again, then 1002.
const std::string kGappedIdsPasture =
    "[" + PastureRecord("", "a", "s", "1", "1") + "," + PastureRecord("1001", "b", "s", "1", "1") + "," +
    PastureRecord("", "c", "s", "1", "1") + "," + PastureRecord("1002", "d", "s", "1", "1") + "]";

// The server and program fixtures derive from this one and inherit its static set-up, so each
// suite makes a folder of its own in the same scratch_ pointer. GoogleTest runs suites one after
// another, so the folders never compete for it, but tests within a suite do see files that earlier
// ones wrote.
class CatalogueCommandTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { scratch_ = std::make_unique<ScratchFolder>("velkor-catalogue-test-"); }
    static void TearDownTestSuite() { scratch_.reset(); }

    // The suite's one folder, shared by its tests and the program's runs.
    static const fs::path& Folder() { return scratch_->Path(); }

    // Tests share the folder, so two that use the same name should write the same text, as the two
    // that write gapped.txt do; otherwise the outcome could depend on their order. Returns the
    // path in the form the command line takes.
    static std::string File(const std::string& name, std::string_view text)
    {
        const fs::path path = Folder() / name;
        WriteFile(path, text);
        return path.string();
    }

    // No test may create a file of this name, since the failure cases rely on its absence.
    static std::string Missing() { return (Folder() / "missing.xml").string(); }

    // Null outside a running suite, so Folder(), File() and Missing() must not be called before
    // SetUpTestSuite, for instance from a namespace-scope constant.
    static inline std::unique_ptr<ScratchFolder> scratch_;
};

// One successful command line for ExpectEachStart. The name appears only in the trace of a failed
// check, to tell which row of the table it came from.
struct Case
{
    const char* name;
    std::vector<std::string> args;
    std::string expectedStart; // the output's first lines
};

// Each case's command line succeeds, silent on standard error, and its output
// starts as expected.
void ExpectEachStart(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunCommand(c.args);
        EXPECT_EQ(outcome.exitCode, kExitSuccess);
        EXPECT_EQ(outcome.err, "");
        // Only a prefix is compared. Output shorter than expected still fails, because substr then
        // returns all of it, but extra rows after the prefix go unnoticed; a test that must rule
        // them out compares the whole output itself.
        EXPECT_EQ(outcome.out.substr(0, c.expectedStart.size()), c.expectedStart);
    }
}

TEST_F(CatalogueCommandTest, EachFormatStartsWithItsHeaderAndTheFirstRows)
{
    // The same two awkward records go through each format below, so the cases show side by side
    // what each one quotes, escapes or leaves alone.
    const std::string awkward = File("awkward.txt", kAwkwardPasture);
    const std::string bom = "\xEF\xBB\xBF";
    // In the raw R"(...)" literals \t is a backslash and a letter, the escape JSON prints; in the
    // ordinary literals it is a real tab. In csv the ID "7" has its quotes doubled and is then
    // enclosed, which gives three quotes on either side. With --excel, =1+2 and @x gain a leading
    // apostrophe, while -5 and a lone - do not.
    const std::vector<Case> cases = {
        {"farm sample, tsv by default",
         {"farm", kFarmSample},
         kTsvHeader + "2001\t音乐假日\t背景\t音乐假日背景\t58000\t203\t-\n"
                      "2003\t音乐假日\t栅栏\t音乐假日栅栏\t12000\t60\t-\n"},
        {"pasture sample, csv with CRLF line ends",
         {"pasture", kPastureSample, "--format", "csv"},
         kCsvHeader + "3001,夏夜派对,背景,夏夜派对背景,8800,88,30\r\n"
                      "3002,夏夜派对,-,夏夜派对牧舍,2000,20,-\r\n"},
        {"farm sample, json objects with English names",
         {"farm", kFarmSample, "--format=json"},
         "[\n"
         R"({"id":"2001","suit":"音乐假日","type":"背景","name":"音乐假日背景","price":"58000","exp":"203","days":"-"},)"
         "\n"},
        {"csv for spreadsheets starts with a byte-order mark",
         {"pasture", kPastureSample, "--format", "csv", "--excel"},
         bom + kCsvHeader + "3001,夏夜派对,背景,夏夜派对背景,8800,88,30\r\n"},
        {"tsv escapes tab, line break and backslash",
         {"pasture", awkward},
         kTsvHeader + "\"7\"\ta,b\\\\c\t背景\ttab\\tname\t=1+2\t5\t1\n"
                      "8\t-\t背景\tline\\nbreak\t-5\t@x\t1\n"},
        {"csv quotes a cell with a quote, comma or line break",
         {"pasture", awkward, "--format", "csv"},
         kCsvHeader + "\"\"\"7\"\"\",\"a,b\\c\",背景,tab\tname,=1+2,5,1\r\n"
                      "8,-,背景,\"line\nbreak\",-5,@x,1\r\n"},
        {"csv for spreadsheets keeps formulas as text, numbers and '-' as they are",
         {"pasture", awkward, "--format", "csv", "--excel"},
         bom + kCsvHeader +
             "\"\"\"7\"\"\",\"a,b\\c\",背景,tab\tname,'=1+2,5,1\r\n"
             "8,-,背景,\"line\nbreak\",-5,'@x,1\r\n"},
        {"json escapes quote, backslash and control characters",
         {"pasture", awkward, "--format", "json"},
         "[\n"
         R"({"id":"\"7\"","suit":"a,b\\c","type":"背景","name":"tab\tname","price":"=1+2","exp":"5","days":"1"},)"
         "\n"
         R"({"id":"8","suit":"-","type":"背景","name":"line\nbreak","price":"-5","exp":"@x","days":"1"})"
         "\n]\n"},
    };
    ExpectEachStart(cases);
}

TEST_F(CatalogueCommandTest, SortsByTheWindowsKeysAndComparison)
{
    // Rows 2005 and 2010 tie at 88000, so this pair pins the order of ties. Sorting upwards and
    // then reversing the list would put 2010 first and fail.
    const std::string byPriceDescending = kTsvHeader + "2005\t江南乐园\t背景\t江南乐园背景\t88000\t303\t7\n"
                                                       "2010\t欧式时光\t屋子\t欧式时光小屋\t88000\t293\t-\n";
    // The three spellings of the column, English name, caption in UTF-8 and caption in code page
    // 936, must all reach the same column and so share one expected start. The direction is split
    // off each of them at the colon.
    const std::vector<Case> cases = {
        {"English name, descending; equal prices keep catalogue order",
         {"farm", kFarmSample, "--sort", "price:desc"},
         byPriceDescending},
        {"English name in capitals", {"farm", kFarmSample, "--sort=PRICE:desc"}, byPriceDescending},
        {"header caption", {"farm", kFarmSample, "--sort", "价格:desc"}, byPriceDescending},
        {"header caption in code page 936, as a Chinese Windows console passes it",
         {"farm", kFarmSample, "--sort", Utf8ToAnsi("价格") + ":desc"},
         byPriceDescending},
        {"text column in code page 936 byte order",
         {"farm", kFarmSample, "--sort", "单品名称"},
         kTsvHeader + "4585\t倉庫時光\t背景\t倉庫時光背景\t9000\t40\t-\n"},
        {"ascending made explicit", {"pasture", kPastureSample, "--sort", "id:asc"}, kTsvHeader + "3001\t"},
        {"the ID string follows the sort",
         {"farm", kFarmSample, "--ids", "--sort", "exp"},
         "2006,2047,2053,2074,"},
    };
    ExpectEachStart(cases);
}

TEST_F(CatalogueCommandTest, WhereKeepsTheRowsThatMatchEveryCondition)
{
    // In --where=price>=80000 the first equals sign ends the option's name and the rest, with its
    // own >=, is the condition. Both conditions are needed to reach row 2005: 2010 also costs
    // 88000 but is a 屋子, and 2001 is a 背景 but costs 58000.
    const std::vector<Case> cases = {
        {"a type and a price range",
         {"farm", kFarmSample, "--where", "类型=背景", "--where=price>=80000"},
         kTsvHeader + "2005\t江南乐园\t背景\t江南乐园背景\t88000\t303\t7\n"},
        {"a name, as the ID string",
         {"farm", kFarmSample, "--where", "name~江南乐园", "--ids"},
         "2005,2006,2007,2008,"},
        {"rows whose validity is '-' left out, so that the rest sort by it",
         {"farm", kFarmSample, "--where", "days>0", "--sort", "有效期(天):desc", "--format", "csv"},
         kCsvHeader + "2004,音乐假日,狗窝,音乐假日狗窝,18000,60,90\r\n"},
        {"no row matches: the header alone", {"pasture", kPastureSample, "--where", "id<0"}, kTsvHeader},
    };
    ExpectEachStart(cases);
    // The prefix check above would also pass with rows after the header, so the empty result is
    // compared whole here.
    EXPECT_EQ(RunCommand({"pasture", kPastureSample, "--where", "id<0"}).out, kTsvHeader);

    // A condition that cannot be evaluated is a usage error, found before a row is printed. The
    // first line alone is compared, as the usage text follows it.
    const Outcome wrong = RunCommand({"farm", kFarmSample, "--where", "price>=cheap"});
    EXPECT_EQ(wrong.exitCode, kExitUsage);
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(
        wrong.err.substr(0, wrong.err.find('\n')),
        "velkor-catalogue: --where: 'price>=cheap': price compares numbers, and 'cheap' is not an integer");
}

// The sort has to finish before the first row or ID is written, so a failed one leaves standard
// output empty, also with --ids. The message stands alone, without the program's name in front,
// unlike the other failures tested here.
TEST_F(CatalogueCommandTest, AnUnconvertibleNumericCellEndsTheSortWithTheWindowsMessage)
{
    const std::string gapped = File("gapped.txt", kGappedIdsPasture);
    // The farm sample has rows whose days cell is '-', and the gapped catalogue has empty IDs;
    // neither converts to an integer. The second case sorts downwards, to show that the direction
    // makes no difference to the failure.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"validity '-'", {"farm", kFarmSample, "--sort", "days"}, "'-' is not a valid integer value.\n"},
        {"empty ID", {"pasture", gapped, "--sort", "id:desc", "--ids"}, "'' is not a valid integer value.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunCommand(c.args);
        EXPECT_EQ(outcome.exitCode, kExitUnsortable);
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(CatalogueCommandTest, TheIdStringIsTheWindowsCombinedString)
{
    const std::string gapped = File("gapped.txt", kGappedIdsPasture);
    const Outcome all = RunCommand({"farm", kFarmSample, "--ids"});
    EXPECT_EQ(all.exitCode, kExitSuccess);
    // Twenty characters are four IDs of four digits, each with its comma.
    EXPECT_EQ(all.out.substr(0, 20), "2001,2003,2004,2005,");
    // The first line break is also the last character, so the string is one line. An empty output
    // would satisfy this check too, since both sides would be npos, but the check before it rules
    // that out.
    EXPECT_EQ(all.out.find('\n'), all.out.size() - 1);

    // A leading empty ID leaves no trace, a later one an empty field.
    EXPECT_EQ(RunCommand({"pasture", gapped, "--ids"}).out, "1001,,1002\n");
}

TEST_F(CatalogueCommandTest, ACatalogueWithoutRowsPrintsTheHeaderOnly)
{
    // An empty file and a document without items both count as catalogues with no rows, not as
    // failures. Each output keeps its frame: a header for tsv and csv, an empty array for json,
    // and a bare line end for the ID string.
    const std::string empty = File("empty.xml", "");
    const std::string noItems = File("no-items.xml", "<data><crop_info>{}</crop_info></data>");
    for (const std::string& source : {empty, noItems}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(RunCommand({"farm", source}).out, kTsvHeader);
        EXPECT_EQ(RunCommand({"farm", source, "--format", "csv"}).out, kCsvHeader);
        EXPECT_EQ(RunCommand({"farm", source, "--format", "json"}).out, "[]\n");
        const Outcome ids = RunCommand({"farm", source, "--ids"});
        EXPECT_EQ(ids.out, "\n");
        EXPECT_EQ(ids.exitCode, kExitSuccess);
    }
}

TEST_F(CatalogueCommandTest, StandardInputReadsAsAFileDoes)
{
    // Both pairs must have the same type for the braced list to compile; std::pair turns the
    // literals "farm" and "pasture", which differ in length, into plain const char*.
    for (const auto& [kind, sample] :
         {std::pair{"farm", kFarmSample}, std::pair{"pasture", kPastureSample}}) {
        SCOPED_TRACE(kind);
        const Outcome fromFile = RunCommand({kind, sample, "--format", "json"});
        // A source named "-" stands for standard input, which receives the sample's exact bytes
        // here. The file run is the reference, so this test needs no expected rows of its own.
        const Outcome fromInput = RunCommand({kind, "-", "--format", "json"}, ReadFile(sample));
        EXPECT_EQ(fromInput.exitCode, kExitSuccess);
        EXPECT_EQ(fromInput.out, fromFile.out);
    }
}

TEST_F(CatalogueCommandTest, UnreadableSourcesSayWhichAndWhy)
{
    std::string farm = ReadFile(kFarmSample);
    // A Chinese character here takes three bytes in UTF-8, so exactly the first one is
    // overwritten. 0xE6 announces two continuation bytes, but 0x41 is a plain 'A', which makes the
    // text malformed. The escapes stay separate because "\xE6AA" would be read as one number too
    // large for a char.
    farm.replace(farm.find("音乐假日背景"), 3, "\xE6\x41\x41");
    const std::string malformed = File("malformed.xml", farm);
    const std::string folder = Folder().string();
    std::string withFourByte = ReadFile(kFarmSample);
    // Taken before the replacement and counted in bytes, as the message counts. The new character
    // starts at the same place, so the offset stays right although the text grows by one byte.
    const std::size_t fourByteOffset = withFourByte.find("音乐假日背景");
    // These four bytes encode U+20000, the first code point of the plane after the emoji's. They
    // are valid UTF-8, which separates this failure from the malformed one above.
    withFourByte.replace(fourByteOffset, 3, "\xF0\xA0\x80\x80");
    const std::string fourByte = File("four-byte.xml", withFourByte);
    std::string noAscii;
    for (int i = 0; i < 600000; ++i)
        noAscii += "\xC2\xA9"; // ©
    noAscii += "\xF0\x9F\x90\x84";
    // --max-size holds every source, each named with the limit.
    const std::string overOneK = File("over-1k.txt", std::string(1025, ' '));
    // The common tail of the messages for sources without end; the cases that use it must pass 64K
    // for the number to match.
    const std::string tooLarge = ": File too large: over 64 KiB (--max-size)\n";
#ifndef _WIN32
    // Declared before the table and kept to the end of the test, as a case reads from it in the
    // loop below.
    const EndlessFifo fifo(Folder() / "endless");
    // Opening a pipe that has no writer blocks, so a failed set-up has to stop the test here
    // instead of leaving the command hanging.
    ASSERT_TRUE(fifo.Ready());
#endif

    // The input member feeds standard input and is empty where the source is a file. endlessInput
    // has a default, so only the case that needs it spells it out; it replaces input altogether.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string message;
        bool endlessInput = false;
    } cases[] = {
        {"missing file",
         {"farm", Missing()},
         "",
         "velkor-catalogue: cannot read " + Missing() + ": No such file or directory\n"},
        {"malformed UTF-8 in a farm file",
         {"farm", malformed},
         "",
         "velkor-catalogue: " + malformed + ": the farm catalogue is not valid UTF-8\n"},
        {"malformed UTF-8 on standard input",
         {"farm", "-", "--ids"},
         farm,
         "velkor-catalogue: standard input: the farm catalogue is not valid UTF-8\n"},
        // Well-formed UTF-8, but four bytes long: beyond what the farm text
        // holds, and said so with the character's place, also far into the text.
        {"a four-byte character",
         {"farm", fourByte},
         "",
         "velkor-catalogue: " + fourByte +
             ": the farm catalogue holds \xF0\xA0\x80\x80 (U+20000) at byte offset " +
             std::to_string(fourByteOffset) + ", a character that its code page 936 text cannot hold\n"},
        {"a four-byte character after 100,000 bytes",
         {"farm", "-"},
         std::string(100000, ' ') + "\xF0\x9F\x90\x84<data>",
         "velkor-catalogue: standard input: the farm catalogue holds \xF0\x9F\x90\x84 (U+1F404) at byte "
         "offset "
         "100000, a character that its code page 936 text cannot hold\n"},
        {"a file over --max-size",
         {"pasture", overOneK, "--max-size", "1K"},
         "",
         "velkor-catalogue: cannot read " + overOneK + ": File too large: over 1 KiB (--max-size)\n"},
#ifndef _WIN32
        {"a device without end",
         {"pasture", "/dev/zero", "--max-size", "64K"},
         "",
         "velkor-catalogue: cannot read /dev/zero" + tooLarge},
        {"a pipe without end",
         {"pasture", fifo.Path().string(), "--max-size", "64K"},
         "",
         "velkor-catalogue: cannot read " + fifo.Path().string() + tooLarge},
#endif
        {"standard input without end",
         {"pasture", "-", "--max-size", "64K"},
         "",
         "velkor-catalogue: cannot read standard input" + tooLarge,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, though only the endless one reads from it, so no stream state
        // carries over from one run to the next.
        EndlessInput endless;
        std::istream endlessInput(&endless);
        // Picks between two forms of RunCommand, one that reads from a stream and one that takes
        // the whole input as text. Endless input can only go through the stream, as no string
        // could hold it.
        const Outcome outcome =
            c.endlessInput ? RunCommand(c.args, endlessInput) : RunCommand(c.args, c.input);
        EXPECT_EQ(outcome.exitCode, kExitFailure);
        EXPECT_EQ(outcome.err, c.message);
        EXPECT_EQ(outcome.out, "");
    }

    // The pasture text is taken as bytes: the same malformed file is no failure.
    EXPECT_EQ(RunCommand({"pasture", malformed}).exitCode, kExitSuccess);

    // A folder given as the source fails like an unreadable file. The reason after the colon is
    // left open, because the system words it.
    const Outcome directory = RunCommand({"farm", folder});
    EXPECT_EQ(directory.exitCode, kExitFailure);
    // rfind with position 0 looks at the start of the text alone, so a result of 0 means that the
    // message begins with this prefix.
    EXPECT_EQ(directory.err.rfind("velkor-catalogue: cannot read " + folder + ": ", 0), 0u) << directory.err;
}

// The samples by path (404 for the rest), and a server whose every answer is
// a redirect to itself.
class CatalogueServerTest : public CatalogueCommandTest
{
protected:
    // Runs before each test. The samples are read from disk and served whole, so a fetched
    // catalogue can be compared byte for byte with one read from its file.
    void SetUp() override
    {
        server_.Serve("/data.xml", ReadFile(kFarmSample));
        server_.Serve("/mcitem.txt", ReadFile(kPastureSample));
        // Neither argument is looked at, so /loop is answered like any other target and the client
        // is sent round again until it gives up. The length of 0 tells it that no body follows.
        redirecting_.SetHandler([](std::size_t, std::string_view) {
            return LoopbackServer::Answer::Raw(
                "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n\r\n");
        });
    }

    // GoogleTest builds a new fixture object for each test, so both servers and the list of
    // requests start afresh every time.
    LoopbackServer server_;
    LoopbackServer redirecting_;
};

TEST_F(CatalogueServerTest, AnAddressIsFetchedAsALoadFetchesIt)
{
    for (const auto& [kind, sample, path] : {std::tuple{"farm", kFarmSample, "/data.xml"},
                                             std::tuple{"pasture", kPastureSample, "/mcitem.txt"}}) {
        SCOPED_TRACE(kind);
        const Outcome fetched = RunCommand({kind, server_.Url(path), "--format", "csv"});
        EXPECT_EQ(fetched.exitCode, kExitSuccess);
        EXPECT_EQ(fetched.err, "");
        // The run on the sample file is the reference: where the bytes came from must make no
        // difference to the rows.
        EXPECT_EQ(fetched.out, RunCommand({kind, sample, "--format", "csv"}).out);
    }

    // Chinese in the path goes out in code page 936, as a load sends what the
    // address box holds.
    const std::string chinesePath = Utf8ToAnsi("目录").insert(0, 1, '/') + ".xml";
    // The server has to know the path by its raw code page 936 bytes, two for each of the two
    // characters, where UTF-8 would take three. Were the address sent as UTF-8, the target would
    // not match and the answer would be a 404.
    server_.Serve(chinesePath, ReadFile(kFarmSample));
    const Outcome chinese = RunCommand({"farm", server_.Url("/目录.xml"), "--ids"});
    EXPECT_EQ(chinese.exitCode, kExitSuccess) << chinese.err;
    EXPECT_EQ(chinese.out, RunCommand({"farm", kFarmSample, "--ids"}).out);
    // Calling back() on an empty list is undefined, so the test stops here if no request arrived.
    // The run just above reads a file, which leaves the fetch of the Chinese path as the last
    // request.
    ASSERT_FALSE(server_.Requests().empty());
    EXPECT_EQ(LoopbackServer::TargetOf(server_.Requests().back()), chinesePath);
}

// --max-size is the fetcher's cap on a body: a catalogue beyond it fails as
// the fetcher says, one within it loads.
TEST_F(CatalogueServerTest, MaxSizeCapsTheDownloadsBody)
{
    // The sample is larger than 1K, or 1024 bytes, and smaller than 64M, so the same address fails
    // under one cap and loads under the other.
    const std::string address = server_.Url("/data.xml");
    const Outcome capped = RunCommand({"farm", address, "--max-size", "1K"});
    EXPECT_EQ(capped.exitCode, kExitFailure);
    EXPECT_EQ(capped.err, "velkor-catalogue: cannot download " + address + ": body too large\n");
    EXPECT_EQ(capped.out, "");

    const Outcome roomy = RunCommand({"farm", address, "--max-size", "64M", "--ids"});
    EXPECT_EQ(roomy.exitCode, kExitSuccess) << roomy.err;
    EXPECT_EQ(roomy.out, RunCommand({"farm", kFarmSample, "--ids"}).out);

    // The largest size 64 bits hold in G is a cap, not a wrap to a small one.
    const Outcome largest = RunCommand({"farm", address, "--max-size", "17179869183G", "--ids"});
    // 17179869183 is 2³⁴ - 1 and G is 2³⁰, so the product is 2⁶⁴ - 2³⁰ and still fits. One G more
    // is exactly 2⁶⁴, which the usage test expects to be refused.
    EXPECT_EQ(largest.exitCode, kExitSuccess) << largest.err;
}

TEST_F(CatalogueServerTest, AFailedDownloadPrintsTheFetchersReason)
{
    // Declared outside the block so that the address outlives its server.
    std::string refused;
    {
        const LoopbackServer gone;
        // The server takes a free port, and it is gone when the block ends, so the address then
        // points to a port where nobody listens. The fixture's own two servers are still running
        // and cannot be used for this.
        refused = gone.Url("/data.xml");
    }
    // The first address names a path that was never served, the second goes to the server that
    // only redirects. The same message frame holds for a failure of HTTP and one of the
    // connection.
    const struct
    {
        const char* name;
        std::string address;
        std::string reason;
    } cases[] = {
        {"failing status", server_.Url("/missing"), "HTTP status 404"},
        {"redirect loop", redirecting_.Url("/loop"), "too many redirects"},
        {"nobody listening", refused, "connection refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunCommand({"farm", c.address});
        EXPECT_EQ(outcome.exitCode, kExitFailure);
        EXPECT_EQ(outcome.err, "velkor-catalogue: cannot download " + c.address + ": " + c.reason + "\n");
        EXPECT_EQ(outcome.out, "");
    }

    // An address the fetcher cannot take is its failure too, not a file name.
    const Outcome https = RunCommand({"farm", "https://127.0.0.1/data.xml"});
    // The exit code is that of a failed download, not of a wrong command line. Only the start of
    // the message is pinned, and the fetcher's reason is left open.
    EXPECT_EQ(https.exitCode, kExitFailure);
    EXPECT_EQ(https.err.rfind("velkor-catalogue: cannot download https://127.0.0.1/data.xml: ", 0), 0u)
        << https.err;
}

TEST_F(CatalogueCommandTest, AWrongCommandLineGivesTheUsage)
{
    // None of a.xml, b.xml and the other names here has to exist: the command line is judged
    // before a source is read, so the missing files never come into it. If they wrapped at 64
    // bits, the two oversized limits would become 0 and 1G. A byte that is not UTF-8 is shown as a
    // written-out \xBD, while a valid character appears as itself.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {"unknown option", {"farm", "--colour"}, "unknown option '--colour'"},
        {"unknown short option", {"farm", "-x"}, "unknown option '-x'"},
        {"no kind", {}, "farm or pasture is missing"},
        {"unknown kind", {"garden"}, "'garden' is neither farm nor pasture"},
        {"two sources", {"farm", "a.xml", "b.xml"}, "one SOURCE at most, 'b.xml' is one too many"},
        {"unknown format", {"farm", "--format", "xml"}, "--format: 'xml' is none of tsv, csv, json, xlsx"},
        {"format without value", {"farm", "--format"}, "--format needs a value"},
        {"unknown sort column",
         {"farm", "--sort", "colour"},
         "--sort: no column 'colour' (id, suit, type, name, price, exp, days or a header caption, then "
         ":desc)"},
        {"unknown sort direction",
         {"farm", "--sort", "price:down"},
         "--sort: no column 'price:down' (id, suit, type, name, price, exp, days or a header caption, then "
         ":desc)"},
        {"byte-order mark before JSON",
         {"farm", "--excel", "--format", "json"},
         "--excel goes with the tsv and csv formats only"},
        {"byte-order mark before the ID string",
         {"farm", "--excel", "--ids", "--format", "csv"},
         "--excel marks a table for spreadsheets, and --ids prints an ID string: not both"},
        {"a switch with a value", {"farm", "--ids=yes"}, "unknown option '--ids=yes'"},
        {"a workbook to the console",
         {"farm", "--format", "xlsx"},
         "--format xlsx writes a workbook to a file: name it with --output FILE"},
        {"a workbook of IDs",
         {"farm", "--format", "xlsx", "--ids", "--output", "ids.xlsx"},
         "--ids prints an ID string, and --format xlsx writes a workbook: not both"},
        {"a byte-order mark before a workbook",
         {"farm", "--format", "xlsx", "--excel", "-o", "rows.xlsx"},
         "--excel goes with the tsv and csv formats only"},
        {"an empty output name", {"farm", "--output="}, "--output: the file name is empty"},
        {"a size that is no number",
         {"farm", "--max-size", "lots"},
         "--max-size: 'lots' is not a size in bytes (such as 536870912, 800M or 2G)"},
        {"a size of nothing",
         {"farm", "--max-size=0"},
         "--max-size: '0' is not a size in bytes (such as 536870912, 800M or 2G)"},
        // 2⁶⁴ bytes and one G past it: neither wraps to a small cap.
        {"a size of 64 bits' worth",
         {"farm", "--max-size=17179869184G"},
         "--max-size: '17179869184G' is not a size in bytes (such as 536870912, 800M or 2G)"},
        {"a size past 64 bits",
         {"farm", "--max-size=17179869185G"},
         "--max-size: '17179869185G' is not a size in bytes (such as 536870912, 800M or 2G)"},
        // Arguments are UTF-8; other bytes are refused, not read as code page 936.
        {"a condition that is not UTF-8",
         {"farm", "--where", "name~\xBD"},
         "--where: 'name~\\xBD' is not UTF-8 text"},
        // An address goes out in code page 936, as the window sends its address box.
        {"an address code page 936 cannot hold",
         {"farm", "http://127.0.0.1/\xF0\xA0\x80\x80.xml"},
         "the address 'http://127.0.0.1/\xF0\xA0\x80\x80.xml' has a character that code page 936 lacks, "
         "which a "
         "load cannot send"},
        {"an address that is not UTF-8",
         {"diff", "farm", "a.xml", "http://127.0.0.1/\xBD"},
         "the address 'http://127.0.0.1/\\xBD' is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = RunCommand(c.args);
        EXPECT_EQ(outcome.exitCode, kExitUsage);
        EXPECT_EQ(outcome.out, "");
        // The whole text is compared, so a new option in the usage lines has to be added here as
        // well. The problem comes first, on a line of its own, which is why other tests can cut
        // the message at the first line break.
        EXPECT_EQ(
            outcome.err,
            "velkor-catalogue: " + c.problem +
                "\n用法 / Usage: velkor-catalogue farm|pasture [SOURCE] [--where CONDITION]... "
                "[--sort COLUMN[:desc]] [--format tsv|csv|json|xlsx] [--ids] [--excel] [--output FILE]\n"
                "              velkor-catalogue diff farm|pasture OLD NEW [the same options]\n"
                "详见 / See: velkor-catalogue --help\n");
    }
}

// A path's file:// address as file managers write it: "file:///home/x/a.xml",
// "file:///D:/x/a.xml", every byte beyond ASCII, the space and "%" escaped.
std::string FileAddress(const fs::path& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The generic form has forward slashes on Windows too, as an address needs them.
    const std::u8string generic = path.generic_u8string();
    const std::string text(generic.begin(), generic.end());
    // A POSIX path brings its own leading slash, which makes the third one; a path that starts
    // with a drive letter needs it added.
    std::string address = text.starts_with('/') ? "file://" : "file:///";
    for (const char c : text) {
        // char may be signed, and then a byte from 0x80 up would be negative: it would pass the
        // test for ASCII below and be left unescaped.
        const auto byte = static_cast<unsigned char>(c);
        // A "%" in the name must be escaped itself, or the reader would take it and the next two
        // characters for an escape.
        if (byte < 0x80 && c != ' ' && c != '%') {
            address += c;
        } else {
            address += '%';
            // The high four bits give the first digit and the low four the second. 目 is E7 9B AE
            // in UTF-8, so it becomes %E7%9B%AE.
            address += kHex[byte >> 4];
            address += kHex[byte & 15];
        }
    }
    return address;
}

// A file:// address names a file here, by the window's address box rule; it
// is read, not fetched, so a character that code page 936 lacks is no usage
// error there.
TEST_F(CatalogueCommandTest, AFileAddressReadsTheFileItNames)
{
    // One name covers three things the address must carry: a space, characters from code page 936
    // and one beyond it. It stays a path object, since its narrow form on Windows could lose the
    // last.
    const fs::path named = Folder() / "目录 𠀀.xml";
    WriteFile(named, ReadFile(kFarmSample));
    const Outcome read = RunCommand({"farm", FileAddress(named), "--ids"});
    EXPECT_EQ(read.exitCode, kExitSuccess) << read.err;
    EXPECT_EQ(read.out, RunCommand({"farm", kFarmSample, "--ids"}).out);

    const Outcome missing = RunCommand({"farm", FileAddress(Missing())});
    EXPECT_EQ(missing.exitCode, kExitFailure);
    // "cannot read" rather than "cannot download" shows that the address was taken for a file.
    EXPECT_EQ(missing.err.rfind("velkor-catalogue: cannot read ", 0), 0u) << missing.err;
    EXPECT_EQ(missing.out, "");

#ifndef _WIN32
    // A POSIX name is bytes, and the escapes are those bytes, UTF-8 or not;
    // the message shows one that is no UTF-8 as an escape.
    WriteFile(Folder() / "\xB0\xA1.xml", ReadFile(kFarmSample));
    // Put together by hand because FileAddress starts from a path and could not show which escapes
    // a given name gets; here %B0%A1 must come out as exactly the two bytes of the file just
    // written.
    const std::string folder = "file://" + Folder().string();
    const Outcome bytes = RunCommand({"farm", folder + "/%B0%A1.xml", "--ids"});
    EXPECT_EQ(bytes.exitCode, kExitSuccess) << bytes.err;
    EXPECT_EQ(bytes.out, read.out);
    const Outcome bytesMissing = RunCommand({"farm", folder + "/%B0%A2.xml"});
    // Only the name ending in A1 was written, so A2 is missing. It goes in as %B0%A2 and is
    // reported with \xB0\xA2, the bytes of the name and not the text of the address.
    EXPECT_EQ(bytesMissing.err, "velkor-catalogue: cannot read " + Folder().string() +
                                    "/\\xB0\\xA2.xml: No such file or directory\n");
#endif
}

// --output takes what standard output would have held, byte for byte; a
// workbook goes only to a file; a file that cannot be made is the output's
// failure, with no rows left half-written on standard output.
TEST_F(CatalogueCommandTest, OutputGoesToTheNamedFile)
{
    // A name beyond ASCII, passed as UTF-8 through Utf8PathText, checks that the option's value is
    // decoded as UTF-8 and not in the system's encoding.
    const fs::path csv = Folder() / "行.csv";
    const Outcome toFile =
        RunCommand({"farm", kFarmSample, "--format", "csv", "--excel", "--output", Utf8PathText(csv)});
    EXPECT_EQ(toFile.exitCode, kExitSuccess) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    // Includes the byte-order mark and the CRLF line ends, so a file opened in text mode on
    // Windows would show up as a difference.
    EXPECT_EQ(ReadFile(csv), RunCommand({"farm", kFarmSample, "--format", "csv", "--excel"}).out);

    const fs::path workbook = Folder() / "行.xlsx";
    // Both commands write to the same file, so the second must replace an existing workbook.
    // Comparing the sample with itself finds no differences, so diff ends with 0 too.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"farm", kFarmSample},
          std::vector<std::string>{"diff", "farm", kFarmSample, kFarmSample}}) {
        std::vector<std::string> command = args;
        command.insert(command.end(), {"--format", "xlsx", "-o", Utf8PathText(workbook)});
        const Outcome written = RunCommand(command);
        EXPECT_EQ(written.exitCode, 0) << written.err;
        EXPECT_EQ(written.out, "");
        // A zip archive, as every workbook is; WorkbookWriterTest reads the cells back.
        EXPECT_EQ(ReadFile(workbook).substr(0, 4), std::string("PK\x03\x04", 4));
    }
    // The second workbook took the first one's place, and the names each was
    // written under until whole are gone.
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

    // The parent folder does not exist, and the command is expected to fail rather than create it.
    const std::string nowhere = (Folder() / "no-such-folder" / "rows.csv").string();
    const Outcome failed = RunCommand({"farm", kFarmSample, "--output", nowhere});
    EXPECT_EQ(failed.exitCode, kExitFailure);
#ifdef _WIN32
    EXPECT_EQ(failed.err.rfind("velkor-catalogue: cannot write " + nowhere + ": ", 0), 0u) << failed.err;
#else
    EXPECT_EQ(failed.err, "velkor-catalogue: cannot write " + nowhere + ": No such file or directory\n");
#endif
    EXPECT_EQ(failed.out, "");
}

// Every format's file is replaced whole or not at all, and each failure reads
// the same: the file, then the reason, the system's or the writer's.
TEST_F(CatalogueCommandTest, AnOutputFileIsReplacedWholeOrNotAtAll)
{
    // A folder cannot be replaced by a file, and a text format and the workbook must both say so
    // in the same words on each system.
    const std::string folder = Utf8PathText(Folder());
    for (const char* format : {"csv", "xlsx"}) {
        const Outcome refused = RunCommand({"farm", kFarmSample, "--format", format, "--output", folder});
        EXPECT_EQ(refused.exitCode, kExitFailure);
        EXPECT_EQ(refused.err, "velkor-catalogue: cannot write " + folder + ": Is a directory\n");
    }

    // A cell no spreadsheet holds fails the workbook, and the old file stays.
    const std::string tooLong =
        File("long.txt", "[" + PastureRecord("1", std::string(40000, 'a'), "-", "1", "1") + "]");
    // The name cell above has 40,000 characters, beyond the 32,767 in the message. The old content
    // is written first so that a file emptied or half written before the failure would be noticed.
    const fs::path kept = Folder() / "kept.xlsx";
    WriteFile(kept, "old");
    const Outcome failed = RunCommand({"pasture", tooLong, "--format", "xlsx", "-o", Utf8PathText(kept)});
    EXPECT_EQ(failed.exitCode, kExitFailure);
    EXPECT_EQ(failed.err, "velkor-catalogue: cannot write " + Utf8PathText(kept) +
                              ": a cell longer than a spreadsheet holds (32,767 characters)\n");
    EXPECT_EQ(ReadFile(kept), "old");

#ifndef _WIN32
    // A private file stays private, whichever format replaces it.
    const fs::path secret = Folder() / "secret.csv";
    // Each round puts back the old content and the narrow permissions, so the second format does
    // not profit from what the first one left.
    for (const char* format : {"tsv", "xlsx"}) {
        WriteFile(secret, "old");
        fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
        const Outcome written =
            RunCommand({"farm", kFarmSample, "--format", format, "-o", Utf8PathText(secret)});
        EXPECT_EQ(written.exitCode, kExitSuccess) << written.err;
        EXPECT_NE(ReadFile(secret), "old");
        // A replacement made as a new file would normally get the default permissions, which often
        // let others read it. The comparison is exact, so wider and narrower rights both fail.
        EXPECT_EQ(fs::status(secret).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    // A device is written in place by the text formats; a workbook must seek.
    EXPECT_EQ(RunCommand({"farm", kFarmSample, "--output", "/dev/null"}).exitCode, kExitSuccess);
    // The same target that a text format has just accepted, so the refusal comes from the format
    // and not from the device.
    const Outcome device = RunCommand({"farm", kFarmSample, "--format", "xlsx", "--output", "/dev/null"});
    EXPECT_EQ(device.exitCode, kExitFailure);
    EXPECT_EQ(device.err, "velkor-catalogue: cannot write /dev/null: Not a regular file\n");
#endif
    // Comes last on purpose: by now the folder has seen refused, failed and successful writes, and
    // none may leave a file whose name starts with a dot.
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(CatalogueCommandTest, HelpIsInChineseAndEnglish)
{
    // --help takes precedence over an otherwise complete command line: the help is printed, and
    // the run succeeds without exporting rows.
    const Outcome help = RunCommand({"farm", "--sort", "price", "--help"});
    EXPECT_EQ(help.exitCode, kExitSuccess);
    EXPECT_EQ(help.err, "");
    // A few phrases in either language stand for the whole text, so the rest can be reworded
    // freely. The built-in farm address must be among them.
    for (const char* text : {"用法 / Usage:", "按列排序", "Sorts as a click on the window's column header",
                             "退出码 / Exit codes:", VELKOR_FARM_ADDRESS})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    // --max-size's default, as the option takes it.
    EXPECT_NE(help.out.find(std::to_string(kCatalogueLimit >> 20) + "M"), std::string::npos);

    const Outcome version = RunCommand({"--version"});
    EXPECT_EQ(version.exitCode, kExitSuccess);
    EXPECT_EQ(version.out.rfind("velkor-catalogue ", 0), 0u) << version.out;
    // The first line break is the last character, so the version is a single line.
    EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);
}

// A stream that takes nothing, as a full disk or a closed pipe.
class RefusingBuffer : public std::streambuf
{
protected:
    // With no buffer set, a single character put into the stream ends up here, and end-of-file
    // tells the stream that it was not taken. The stream then sets its error state, which the
    // command has to notice.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Whole blocks come this way. A count of 0 is less than what was offered, so the stream counts
    // it as a failed write as well.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(CatalogueCommandTest, AnOutputThatCannotBeWrittenIsAFailure)
{
    // Two different samples give diff something to write, so its output really meets the refusing
    // stream.
    const std::string next = std::string(VELKOR_SAMPLES_DIR) + "/data_zh_CN_v_253.xml";
    // diff reports trouble with an exit code of its own, so the expected code is part of each
    // case.
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {"export", {"farm", kFarmSample}, kExitFailure},
        {"sorted export", {"farm", kFarmSample, "--sort", "price"}, kExitFailure},
        {"diff", {"diff", "farm", kFarmSample, next}, kDiffTrouble},
        {"help", {"--help"}, kExitFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is declared before the stream that uses it and so outlives it.
        // RunCatalogueCommand is called directly because the test needs its own output stream in
        // place of one that collects text.
        RefusingBuffer refusing;
        std::ostream out(&refusing);
        std::istringstream in;
        std::ostringstream err;
        EXPECT_EQ(RunCatalogueCommand(c.args, in, out, err), c.exitCode);
        // For --help only the exit code is pinned; the other three cases must also give the
        // reason.
        if (c.args[0] != "--help") {
            EXPECT_EQ(err.str(), "velkor-catalogue: cannot write the output\n");
        }
    }
}

// The built program: what a shell sees.
class CatalogueProgramTest : public CatalogueCommandTest
{
protected:
    // Runs the program with `arguments` (already quoted), standard input from
    // `input`, and collects its two output streams apart.
    // With a `feeder`, standard input is a pipe from that shell command instead.
    static Outcome Start(const std::string& arguments, const std::string& input = {},
                         const std::string& feeder = {})
    {
        // The names are the same for each run, so a run replaces the files of the one before. The
        // contents are copied into the Outcome before Start returns, which keeps earlier results
        // intact.
        const fs::path in = Folder() / "stdin";
        const fs::path out = Folder() / "stdout";
        const fs::path err = Folder() / "stderr";
        WriteFile(in, input);
        // With the feeder "yes" the line reads: yes | program arguments > stdout 2> stderr.
        // Without one, the input file is redirected in instead, even when empty, so the program
        // never waits for a terminal. In a pipe the shell reports the status of its last command,
        // which is the program.
        std::string command = (feeder.empty() ? "" : feeder + " | ") + Quoted(VELKOR_CATALOGUE_PROGRAM) +
                              " " + arguments + (feeder.empty() ? " < " + Quoted(in.string()) : "") + " > " +
                              Quoted(out.string()) + " 2> " + Quoted(err.string());
#ifdef _WIN32
        // cmd.exe strips the outer quotes of a command that starts with one.
        command = "\"" + command + "\"";
#endif
        Outcome outcome;
        // std::system waits for the command to end, so both files are complete when they are read
        // below. Its result is not the exit code itself on POSIX but a wait status, which
        // ExitCodeOf has to unpack.
        outcome.exitCode = ExitCodeOf(std::system(command.c_str()));
        outcome.out = ReadFile(out);
        outcome.err = ReadFile(err);
        return outcome;
    }
};

TEST_F(CatalogueProgramTest, ExitCodesAndStreamsAsAShellSeesThem)
{
    // The arguments go to a shell, so only text without special characters may stand unquoted, as
    // here; paths go through Quoted.
    const Outcome rows = Start("pasture - --format csv", ReadFile(kPastureSample));
    EXPECT_EQ(rows.exitCode, kExitSuccess);
    EXPECT_EQ(rows.err, "");
    // Binary output: the CRLF of csv stays as it is, also on Windows.
    EXPECT_EQ(rows.out, RunCommand({"pasture", kPastureSample, "--format", "csv"}).out);

    // Repeats failures already checked in-process, now to see that the code survives the process's
    // end and that the message lands on standard error and not among the rows.
    const Outcome unsortable = Start("farm " + Quoted(kFarmSample) + " --sort days");
    EXPECT_EQ(unsortable.exitCode, kExitUnsortable);
    EXPECT_EQ(unsortable.out, "");
    EXPECT_EQ(unsortable.err, "'-' is not a valid integer value.\n");

    const Outcome missing = Start("farm " + Quoted(Missing()));
    EXPECT_EQ(missing.exitCode, kExitFailure);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);

    const Outcome usage = Start("farm --colour");
    EXPECT_EQ(usage.exitCode, kExitUsage);
    EXPECT_EQ(usage.out, "");
    EXPECT_NE(usage.err.find("unknown option '--colour'"), std::string::npos);

#ifndef _WIN32
    // A pipe that never ends stops at the limit.
    const Outcome endless = Start("pasture - --max-size 64K", {}, "yes");
    // Reaching this line at all shows that the program stopped reading. Once it has gone, "yes"
    // fails to write to the closed pipe and ends too, so the shell can return.
    EXPECT_EQ(endless.exitCode, kExitFailure);
    EXPECT_EQ(endless.out, "");
    EXPECT_EQ(endless.err,
              "velkor-catalogue: cannot read standard input: File too large: over 64 KiB (--max-size)\n");
#endif
}

} // namespace
