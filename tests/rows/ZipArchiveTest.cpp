// The workbook's zip, read back by Python's zipfile: entries of every size,
// from none to many output blocks, whole and in their order; and a file that
// cannot be written reported, not thrown.

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLines.h"
#include "ScratchFolder.h"
#include "ShellQuote.h"
#include "TestFiles.h"
#include "ZipArchive.h"

namespace {

#ifndef _WIN32

struct Entry
{
    std::string name;
    std::string bytes;
    int level;
};

// What read_zip.py prints (the names in the directory's order), after it
// checked every checksum and unpacked the archive into `into`.
std::vector<std::string> Unpack(const std::filesystem::path& zip, const std::filesystem::path& into)
{
    return CommandLines(Quoted(VELKOR_SYSTEM_PYTHON) + " " + Quoted(VELKOR_READ_ZIP) + " " +
                        Quoted(zip.string()) + " " + Quoted(into.string()));
}

TEST(ZipArchiveTest, EveryEntryReadsBackWhole)
{
    // Noise that deflate cannot shrink spans many of the archive's output
    // blocks; text written a few bytes at a time makes many small writes.
    std::mt19937 random(7);
    std::string noise(3 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::string rows;
    for (int i = 0; rows.size() < (4u << 20); ++i)
        rows += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i * 7) + "</v></c></row>";

    const std::vector<Entry> entries = {
        {"empty", "", 1},
        {"[Content_Types].xml", "<Types/>", 1},
        {"xl/worksheets/noise.bin", noise, 1},
        {"xl/worksheets/rows.xml", rows, 9},
    };
    ScratchFolder folder("velkor-zip-");
    const auto zip = folder.File("archive.zip");
    {
        std::ofstream file(zip, std::ios::binary);
        ZipArchive archive(file);
        for (const Entry& entry : entries) {
            if (entry.name == "xl/worksheets/rows.xml") {
                archive.Begin(entry.name, entry.level);
                for (std::size_t at = 0; at < entry.bytes.size(); at += 13)
                    archive.Write(std::string_view(entry.bytes).substr(at, 13));
            } else {
                archive.Add(entry.name, entry.bytes, entry.level);
            }
        }
        ASSERT_TRUE(archive.Close());
        EXPECT_FALSE(archive.Failed());
    }

    const auto unpacked = folder.File("unpacked");
    const std::vector<std::string> names = Unpack(zip, unpacked);
    ASSERT_EQ(names.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(names[i], entries[i].name);
        EXPECT_TRUE(ReadFile(unpacked / entries[i].name) == entries[i].bytes) << entries[i].name;
    }
    // Deflated, not stored.
    EXPECT_LT(std::filesystem::file_size(zip), noise.size() + rows.size() / 4);
}

#endif

TEST(ZipArchiveTest, AStreamThatCannotBeWrittenIsReported)
{
    ScratchFolder folder("velkor-zip-");
    std::ofstream file(folder.File("no such folder") / "archive.zip", std::ios::binary);
    ZipArchive archive(file);
    archive.Add("a", "text", 1);
    EXPECT_TRUE(archive.Failed());
    EXPECT_FALSE(archive.Close());
    EXPECT_FALSE(archive.TooLarge());
}

} // namespace
