// Which address text names a catalogue file of this machine, for both kinds
// of system, and reading such a file: whole, or failing with the file's name
// and the reason before a byte is read.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "AnsiText.h"
#include "CaseName.h"
#include "LocalCatalogue.h"
#include "ScratchFolder.h"
#include "TestFiles.h"

namespace {

struct AddressCase
{
    const char* name;
    PathStyle style;
    const char* typed;    // UTF-8 here; the box gives it in code page 936
    const char* expected; // the UTF-8 path, or nullptr for text that is fetched
};

const AddressCase kAddressCases[] = {
    {"posix_path", PathStyle::Posix, "/home/x/data.xml", "/home/x/data.xml"},
    {"posix_chinese_path_with_blanks", PathStyle::Posix, "  /home/x/数据.xml\t", "/home/x/数据.xml"},
    {"posix_quoted_path", PathStyle::Posix, "\"/home/x/a b.xml\"", "/home/x/a b.xml"},
    {"posix_file_address", PathStyle::Posix, "file:///home/x/data.xml", "/home/x/data.xml"},
    {"posix_localhost_escaped_utf8", PathStyle::Posix, "FILE://localhost/home/x/%E4%B8%8B%E8%BD%BD/a%20b.xml",
     "/home/x/下载/a b.xml"},
    {"posix_one_slash", PathStyle::Posix, "file:/home/x/a.xml", "/home/x/a.xml"},
    {"posix_query_and_fragment", PathStyle::Posix, "file:///home/x/a.xml?v=2#top", "/home/x/a.xml"},
    {"posix_escaped_cp936", PathStyle::Posix, "file:///home/x/%D6%D0.xml", "/home/x/中.xml"},
    {"posix_stray_percent", PathStyle::Posix, "file:///home/x/100%.xml", "/home/x/100%.xml"},
    {"posix_other_host", PathStyle::Posix, "file://server/share/a.xml", nullptr},
    {"posix_escaped_zero", PathStyle::Posix, "file:///home/x/a%00b.xml", nullptr},
    {"posix_web_address", PathStyle::Posix, "http://127.0.0.1/data.xml", nullptr},
    {"posix_relative", PathStyle::Posix, "data.xml", nullptr},
    {"posix_windows_path", PathStyle::Posix, "D:\\下载\\data_zh_CN_v_252.xml", nullptr},
    {"posix_empty", PathStyle::Posix, "", nullptr},
    {"posix_file_without_path", PathStyle::Posix, "file://localhost", nullptr},
    {"windows_path", PathStyle::Windows, "D:\\下载\\data_zh_CN_v_252.xml", "D:\\下载\\data_zh_CN_v_252.xml"},
    {"windows_forward_slashes", PathStyle::Windows, "d:/x/a.xml", "d:/x/a.xml"},
    {"windows_quoted_copy_as_path", PathStyle::Windows, "\"C:\\Users\\x\\a.xml\"", "C:\\Users\\x\\a.xml"},
    {"windows_share", PathStyle::Windows, "\\\\server\\share\\a.xml", "\\\\server\\share\\a.xml"},
    {"windows_file_address", PathStyle::Windows, "file:///D:/%E4%B8%8B%E8%BD%BD/a.xml", "D:\\下载\\a.xml"},
    {"windows_old_drive_bar", PathStyle::Windows, "file:///D|/x/a.xml", "D:\\x\\a.xml"},
    {"windows_localhost", PathStyle::Windows, "file://localhost/C:/a.xml", "C:\\a.xml"},
    {"windows_share_address", PathStyle::Windows, "file://server/share/a.xml", "\\\\server\\share\\a.xml"},
    {"windows_posix_path", PathStyle::Windows, "/home/x/data.xml", nullptr},
    {"windows_rooted", PathStyle::Windows, "\\x.xml", nullptr},
    {"windows_drive_relative", PathStyle::Windows, "D:data.xml", nullptr},
    {"windows_web_address", PathStyle::Windows, "http://127.0.0.1/data.xml", nullptr},
};

class AddressTextTest : public testing::TestWithParam<AddressCase>
{
};

TEST_P(AddressTextTest, NamesTheFileOrNone)
{
    const AddressCase& c = GetParam();
    const std::string typed = Utf8ToAnsi(c.typed);
    const std::optional<std::string> path = LocalCatalogueFile(typed, c.style);
    if (c.expected == nullptr)
        EXPECT_EQ(path, std::nullopt);
    else
        EXPECT_EQ(path, std::optional<std::string>(c.expected));
}

INSTANTIATE_TEST_SUITE_P(LocalCatalogue, AddressTextTest, testing::ValuesIn(kAddressCases),
                         CaseName<AddressCase>);

class LocalCatalogueFileTest : public testing::Test
{
protected:
    static std::string Reason(std::errc error) { return std::make_error_code(error).message(); }

    const std::filesystem::path& Folder() const { return scratch_.Path(); }

    ScratchFolder scratch_{"LocalCatalogueTest-"};
};

TEST_F(LocalCatalogueFileTest, ReadsTheWholeFileByItsUtf8Name)
{
    const std::filesystem::path file = Folder() / PathFromUtf8("数据_v_252.xml");
    std::string bytes(3 << 20, 'x');
    bytes[5] = '\0';
    bytes.back() = '\xE4';
    WriteFile(file, bytes);

    LocalCatalogueFileReader reader(file);
    EXPECT_EQ(reader.OpenFailure(), "");
    EXPECT_EQ(reader.ReadAll({}), std::optional<std::string>(bytes));
}

TEST_F(LocalCatalogueFileTest, AnEmptyFileIsAnEmptyText)
{
    WriteFile(Folder() / "empty.xml", "");
    LocalCatalogueFileReader reader(Folder() / "empty.xml");
    EXPECT_EQ(reader.ReadAll({}), std::optional<std::string>(""));
}

TEST_F(LocalCatalogueFileTest, UnopenableFilesNameTheFileAndTheReason)
{
    std::filesystem::create_directory(Folder() / "folder.xml");
    // No catalogue is that large: the size alone refuses it, nothing is read.
    WriteFile(Folder() / "huge.xml", "");
    std::filesystem::resize_file(Folder() / "huge.xml", kLocalCatalogueLimit + 1);
    const struct
    {
        const char* name;
        std::string reason;
    } cases[] = {
        {"missing.xml", Reason(std::errc::no_such_file_or_directory)},
        {"folder.xml", Reason(std::errc::is_a_directory)},
        {"huge.xml", Reason(std::errc::file_too_large) + ": over 512 MiB"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = Folder() / c.name;
        LocalCatalogueFileReader reader(file);
        const std::u8string name = std::filesystem::path(file).make_preferred().u8string();
        EXPECT_EQ(reader.OpenFailure(),
                  "Cannot open file \"" + std::string(name.begin(), name.end()) + "\". " + c.reason);
        EXPECT_EQ(reader.ReadAll({}), std::nullopt) << c.name;
    }
}

#ifndef _WIN32
TEST_F(LocalCatalogueFileTest, RefusedFileAndPipe)
{
    WriteFile(Folder() / "refused.xml", "text");
    std::filesystem::permissions(Folder() / "refused.xml", std::filesystem::perms::none);
    if (geteuid() != 0) {
        LocalCatalogueFileReader refused(Folder() / "refused.xml");
        EXPECT_NE(refused.OpenFailure().find(Reason(std::errc::permission_denied)), std::string::npos)
            << refused.OpenFailure();
    }
    // A pipe would hold the reader until someone writes to it.
    ASSERT_EQ(mkfifo((Folder() / "pipe.xml").c_str(), 0600), 0);
    LocalCatalogueFileReader pipe(Folder() / "pipe.xml");
    EXPECT_NE(pipe.OpenFailure().find("Not a regular file"), std::string::npos) << pipe.OpenFailure();
}
#endif

TEST_F(LocalCatalogueFileTest, ACancelEndsTheRead)
{
    WriteFile(Folder() / "data.xml", std::string(4 << 20, 'x'));
    LocalCatalogueFileReader reader(Folder() / "data.xml");
    int asked = 0;
    EXPECT_EQ(reader.ReadAll([&asked] { return ++asked == 2; }), std::nullopt);
    EXPECT_EQ(asked, 2);
}

} // namespace
