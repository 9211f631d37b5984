// Which address text names a catalogue file of this machine, for both kinds
// of system, and reading a catalogue: whole, or failing with the file's name
// and the reason, before a byte is read where the file's size or kind tells,
// and at the limit whatever the source is.

#include <algorithm>
#include <filesystem>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "CaseName.h"
#include "EndlessSources.h"
#include "LocalCatalogue.h"
#include "ScratchFolder.h"
#include "TestFiles.h"

namespace {

struct AddressCase
{
    const char* name;
    PathStyle style;
    std::string_view typed; // the box's text, UTF-8
    const char* expected;   // the path, or nullptr for text that is fetched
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
    // A POSIX name is bytes: escapes that are no UTF-8 are the name's bytes, not
    // code page 936 ("%B0%A1" is 啊 there).
    {"posix_escaped_bytes", PathStyle::Posix, "file:///home/x/%B0%A1.txt", "/home/x/\xB0\xA1.txt"},
    {"posix_escaped_half_utf8", PathStyle::Posix, "file:///x/%E4%B8.xml", "/x/\xE4\xB8.xml"},
    {"posix_outside_cp936", PathStyle::Posix, "/home/x/ñö 😀 한글/data.xml", "/home/x/ñö 😀 한글/data.xml"},
    {"posix_stray_percent", PathStyle::Posix, "file:///home/x/100%.xml", "/home/x/100%.xml"},
    {"posix_other_host", PathStyle::Posix, "file://server/share/a.xml", nullptr},
    {"posix_drive_as_host", PathStyle::Posix, "file://C:/x/a.xml", nullptr},
    {"posix_escaped_zero", PathStyle::Posix, "file:///home/x/a%00b.xml", nullptr},
    {"posix_zero_byte", PathStyle::Posix, std::string_view("/home/x/a\0b.xml", 15), nullptr},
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
    {"windows_escaped_cp936", PathStyle::Windows, "file:///D:/%D6%D0.xml", "D:\\中.xml"},
    // A drive where the host would be reads as browsers read it.
    {"windows_drive_as_host", PathStyle::Windows, "file://C:/x/a.xml", "C:\\x\\a.xml"},
    {"windows_drive_after_three_slashes", PathStyle::Windows, "file:///C:/x/a.xml", "C:\\x\\a.xml"},
    {"windows_drive_bar_as_host", PathStyle::Windows, "file://c|/x/a.xml", "c:\\x\\a.xml"},
    // A drive letter without a slash after it names no folder of the drive's.
    {"windows_drive_without_slash", PathStyle::Windows, "file:///D:x.xml", "\\D:x.xml"},
    {"windows_drive_host_alone", PathStyle::Windows, "file://C:", "C:\\"},
    {"windows_outside_cp936", PathStyle::Windows, "C:\\ñö 😀 한글\\data.xml", "C:\\ñö 😀 한글\\data.xml"},
    {"windows_localhost", PathStyle::Windows, "file://localhost/C:/a.xml", "C:\\a.xml"},
    {"windows_share_address", PathStyle::Windows, "file://server/share/a.xml", "\\\\server\\share\\a.xml"},
    {"windows_share_named_like_a_drive", PathStyle::Windows, "file://CC:/share/a.xml",
     "\\\\CC:\\share\\a.xml"},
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
    const std::optional<std::string> path = LocalCatalogueFile(c.typed, c.style);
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

// Memory that remembers the most room a reading asked for.
class WatchedMemory final : public CatalogueMemory
{
public:
    char* Grow(std::size_t capacity, std::size_t) override
    {
        most = std::max(most, capacity);
        text.resize(capacity);
        return text.data();
    }

    std::string text;
    std::size_t most = 0;
};

TEST_F(LocalCatalogueFileTest, ReadsTheWholeFileByItsUtf8Name)
{
    const std::filesystem::path file = Folder() / PathFromUtf8("数据_v_252.xml");
    std::string bytes(3 << 20, 'x');
    bytes[5] = '\0';
    bytes.back() = '\xE4';
    WriteFile(file, bytes);

    CatalogueFileReader reader(file);
    EXPECT_EQ(reader.Failure(), "");
    EXPECT_EQ(reader.ReadAll(), std::optional<std::string>(bytes));
}

TEST_F(LocalCatalogueFileTest, AnEmptyFileIsAnEmptyText)
{
    WriteFile(Folder() / "empty.xml", "");
    CatalogueFileReader reader(Folder() / "empty.xml");
    EXPECT_EQ(reader.ReadAll(), std::optional<std::string>(""));
}

// What the window refuses before reading a byte: the path as the system
// writes it, and the reason.
TEST_F(LocalCatalogueFileTest, UnopenableFilesNameTheFileAndTheReason)
{
    std::filesystem::create_directory(Folder() / "folder.xml");
    // No catalogue is that large: the size alone refuses it, nothing is read.
    WriteFile(Folder() / "huge.xml", "");
    std::filesystem::resize_file(Folder() / "huge.xml", kCatalogueLimit + 1);
    const struct
    {
        std::filesystem::path file;
        std::string reason;
    } cases[] = {
        {Folder() / "missing.xml", Reason(std::errc::no_such_file_or_directory)},
        {Folder() / "folder.xml", Reason(std::errc::is_a_directory)},
        {Folder() / "huge.xml", Reason(std::errc::file_too_large) + ": over 512 MiB"},
#ifndef _WIN32
        // A device has no end the window could wait for.
        {"/dev/zero", "Not a regular file"},
#endif
    };
    for (const auto& c : cases) {
        CatalogueFileReader reader(c.file);
        const std::u8string name = std::filesystem::path(c.file).make_preferred().u8string();
        EXPECT_EQ(reader.Path(), std::string(name.begin(), name.end()));
        EXPECT_EQ(reader.Failure(), c.reason);
        EXPECT_EQ(reader.ReadAll(), std::nullopt) << c.file;
    }
}

#ifndef _WIN32
TEST_F(LocalCatalogueFileTest, RefusedFileAndPipe)
{
    WriteFile(Folder() / "refused.xml", "text");
    std::filesystem::permissions(Folder() / "refused.xml", std::filesystem::perms::none);
    if (geteuid() != 0) {
        CatalogueFileReader refused(Folder() / "refused.xml");
        EXPECT_EQ(refused.Failure(), Reason(std::errc::permission_denied));
    }
    // A pipe would hold the window's reader until someone writes to it.
    ASSERT_EQ(mkfifo((Folder() / "pipe.xml").c_str(), 0600), 0);
    CatalogueFileReader pipe(Folder() / "pipe.xml");
    EXPECT_EQ(pipe.Failure(), "Not a regular file");
}

// A POSIX name is bytes: the escapes of a file address name the file whose
// name holds those bytes (B0 A1), not the file the code page would read
// them as (啊), and a message shows a byte that is no UTF-8 as an escape.
TEST_F(LocalCatalogueFileTest, AFileAddressOpensTheBytesItsEscapesSpell)
{
    WriteFile(Folder() / std::string("\xB0\xA1.txt"), "bytes");
    WriteFile(Folder() / PathFromUtf8("啊.txt"), "code page");
    const std::string folder = "file://" + Folder().string();

    const std::optional<std::string> path = FileUrlPath(folder + "/%B0%A1.txt");
    ASSERT_TRUE(path);
    EXPECT_EQ(PathFromUtf8(*path).native(), (Folder() / std::string("\xB0\xA1.txt")).native());
    EXPECT_EQ(CatalogueFileReader(PathFromUtf8(*path)).ReadAll(), std::optional<std::string>("bytes"));

    const CatalogueFileReader missing(PathFromUtf8(FileUrlPath(folder + "/%B0%A2.txt").value()));
    EXPECT_EQ(missing.Path(), Folder().string() + "/\\xB0\\xA2.txt");
    EXPECT_EQ(missing.Failure(), Reason(std::errc::no_such_file_or_directory));
}
#endif

// Whatever the source is, the reading stops one byte past the limit, with
// no more memory than the limit, and says so; a source that ends at the
// limit is read whole.
TEST_F(LocalCatalogueFileTest, EverySourceStopsAtTheLimit)
{
    constexpr std::size_t kLimit = 64 << 10;
    const std::string tooLarge = Reason(std::errc::file_too_large) + ": over 64 KiB";
    WriteFile(Folder() / "over.xml", std::string(kLimit + 1, 'x'));
    WriteFile(Folder() / "at.xml", std::string(kLimit, 'x'));
#ifndef _WIN32
    const EndlessFifo fifo(Folder() / "endless");
    ASSERT_TRUE(fifo.Ready());
#endif
    EndlessInput endless;
    std::istream endlessInput(&endless);
    std::istringstream inputAtTheLimit(std::string(kLimit, 'x'));

    const struct
    {
        const char* name;
        std::filesystem::path file; // empty for the stream
        std::istream* in;
        std::optional<std::size_t> size;
    } cases[] = {
        {"regular file over the limit", Folder() / "over.xml", nullptr, std::nullopt},
        {"regular file at the limit", Folder() / "at.xml", nullptr, kLimit},
#ifndef _WIN32
        {"device", "/dev/zero", nullptr, std::nullopt},
        {"pipe without end", fifo.Path(), nullptr, std::nullopt},
#endif
        {"standard input without end", {}, &endlessInput, std::nullopt},
        {"standard input at the limit", {}, &inputAtTheLimit, kLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedMemory memory;
        std::optional<std::size_t> size;
        std::string failure;
        if (c.in != nullptr) {
            size = ReadCatalogueStream(*c.in, memory, kLimit, failure);
        } else {
            CatalogueFileReader reader(c.file, FileKinds::Any, kLimit);
            size = reader.ReadInto(memory);
            failure = reader.Failure();
        }
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(failure, c.size ? "" : tooLarge);
        EXPECT_LE(memory.most, kLimit);
        if (size) {
            EXPECT_EQ(memory.text.substr(0, *size), std::string(kLimit, 'x'));
        }
    }
}

TEST_F(LocalCatalogueFileTest, TheLimitIsNamedInItsLargestWholeUnit)
{
    const std::string tooLarge = Reason(std::errc::file_too_large) + ": over ";
    EXPECT_EQ(TooLargeReason(kCatalogueLimit), tooLarge + "512 MiB");
    EXPECT_EQ(TooLargeReason(std::uint64_t{3} << 30), tooLarge + "3 GiB");
    EXPECT_EQ(TooLargeReason(std::uint64_t{1536} << 10), tooLarge + "1536 KiB");
    EXPECT_EQ(TooLargeReason(1000), tooLarge + "1000 bytes");
}

TEST_F(LocalCatalogueFileTest, ACancelEndsTheRead)
{
    WriteFile(Folder() / "data.xml", std::string(4 << 20, 'x'));
    CatalogueFileReader reader(Folder() / "data.xml");
    int asked = 0;
    EXPECT_EQ(reader.ReadAll([&asked] { return ++asked == 2; }), std::nullopt);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(reader.Failure(), "");
}

} // namespace
