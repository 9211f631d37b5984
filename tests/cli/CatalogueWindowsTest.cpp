// velkor-catalogue.exe as a Windows user starts it: Chinese captions and file
// names from the wide command line, the double-quoted examples through the
// Command Prompt, output to a file as UTF-8 bytes (the byte-order mark of
// --excel included), and output to a console as Unicode text that reads right
// whatever the console's code page.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "CatalogueCommand.h"
#include "CatalogueDiff.h"
#include "CommandOutcome.h"
#include "ScratchFolder.h"
#include "TestFiles.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The rows the same command line writes in-process.
std::string InProcess(const std::vector<std::string>& args)
{
    return RunCommand(args).out;
}

struct HandleCloser
{
    void operator()(HANDLE handle) const noexcept
    {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

class CatalogueWindowsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch_ = std::make_unique<ScratchFolder>("velkor-windows-test-");
        // The bundled samples under Chinese names.
        fs::copy_file(fs::path(VELKOR_SAMPLES_DIR) / "data_zh_CN_v_252.xml", OldSample());
        fs::copy_file(fs::path(VELKOR_SAMPLES_DIR) / "data_zh_CN_v_253.xml", NewSample());
    }

    static void TearDownTestSuite() { scratch_.reset(); }

    static const fs::path& Folder() { return scratch_->Path(); }

    static fs::path OldSample() { return Folder() / fs::path(u8"农场目录.xml"); }
    static fs::path NewSample() { return Folder() / fs::path(u8"农场目录（新）.xml"); }

    static std::wstring CommandLine(const std::wstring& arguments)
    {
        std::wstring program = Wide(VELKOR_CATALOGUE_PROGRAM);
        for (wchar_t& c : program) {
            if (c == L'/')
                c = L'\\';
        }
        return L"\"" + program + L"\" " + arguments;
    }

    // Runs the program; its standard output and error go to files when
    // `toFiles`, else to the console this process has. `throughCmd` has the
    // Command Prompt read the command line, as a player's typing is read.
    // Gives the exit code.
    static DWORD Start(const std::wstring& arguments, bool toFiles, std::string* out = nullptr,
                       std::string* err = nullptr, bool throughCmd = false)
    {
        const fs::path outPath = Folder() / "stdout";
        const fs::path errPath = Folder() / "stderr";
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        const auto open = [&inherit](const wchar_t* path, DWORD access, DWORD disposition) {
            return Handle(CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        };
        // The console's screen, or the two files; nothing to read in either case.
        const Handle input = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
        const Handle outHandle = toFiles ? open(outPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS)
                                         : open(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        const Handle errHandle = toFiles ? open(errPath.c_str(), GENERIC_WRITE, CREATE_ALWAYS)
                                         : open(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        if (outHandle.get() == INVALID_HANDLE_VALUE || errHandle.get() == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "cannot open the program's output: " << GetLastError();
            return ~DWORD{0};
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.get();
        startup.hStdOutput = outHandle.get();
        startup.hStdError = errHandle.get();
        // cmd /c takes off the outer pair of quotes around the whole line.
        std::wstring command =
            throughCmd ? L"cmd.exe /c \"" + CommandLine(arguments) + L"\"" : CommandLine(arguments);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                            &process)) {
            ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
            return ~DWORD{0};
        }
        const Handle processHandle(process.hProcess);
        const Handle threadHandle(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        if (toFiles && out != nullptr)
            *out = ReadFile(outPath);
        if (toFiles && err != nullptr)
            *err = ReadFile(errPath);
        return exitCode;
    }

    static inline std::unique_ptr<ScratchFolder> scratch_;
};

TEST_F(CatalogueWindowsTest, ChineseArgumentsAndFileNamesArriveWhole)
{
    const std::string sample = Utf8(OldSample());
    std::string out;
    std::string err;
    EXPECT_EQ(Start(L"farm \"" + OldSample().wstring() +
                        L"\" --where 类型=背景 --where \"name~江南\" --sort 价格:desc",
                    true, &out, &err),
              DWORD{kExitSuccess});
    EXPECT_EQ(err, "");
    const std::string expected =
        InProcess({"farm", sample, "--where", "类型=背景", "--where", "name~江南", "--sort", "价格:desc"});
    EXPECT_EQ(out, expected);
    EXPECT_NE(out.find("江南乐园背景"), std::string::npos) << out.substr(0, 300);

    // diff of two files with Chinese names, output to a file: UTF-8 bytes.
    EXPECT_EQ(Start(L"diff farm \"" + OldSample().wstring() + L"\" \"" + NewSample().wstring() +
                        L"\" --where name~（新）",
                    true, &out, &err),
              DWORD{kDiffDifferent});
    EXPECT_EQ(out, InProcess({"diff", "farm", sample, Utf8(NewSample()), "--where", "name~（新）"}));
    EXPECT_NE(out.find("江南乐园背景→江南乐园背景（新）"), std::string::npos) << out;
}

// The examples of the help and the read-me as a player types them into the
// Command Prompt: in double quotes, ">" is no redirection and the condition
// arrives whole.
TEST_F(CatalogueWindowsTest, TheQuotedExamplesWorkInTheCommandPrompt)
{
    std::string out;
    std::string err;
    EXPECT_EQ(Start(L"farm \"" + OldSample().wstring() +
                        L"\" --where \"price>=80000\" --where \"类型=背景\" --sort \"价格:desc\"",
                    true, &out, &err, true),
              DWORD{kExitSuccess});
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, InProcess({"farm", Utf8(OldSample()), "--where", "price>=80000", "--where", "类型=背景",
                              "--sort", "价格:desc"}));
    EXPECT_NE(out.find("江南乐园背景"), std::string::npos) << out.substr(0, 300);
    // Unquoted, cmd.exe would have written the output to a file of this name.
    EXPECT_FALSE(fs::exists("=80000"));
}

TEST_F(CatalogueWindowsTest, AFileGetsTheBytesTheByteOrderMarkAndCrLfUnchanged)
{
    std::string out;
    EXPECT_EQ(
        Start(L"farm \"" + OldSample().wstring() + L"\" --format csv --excel --where id<=2005", true, &out),
        DWORD{kExitSuccess});
    EXPECT_EQ(out, "\xEF\xBB\xBFID号,套装系列,类型,单品名称,价格,经验,有效期(天)\r\n"
                   "2001,音乐假日,背景,音乐假日背景,58000,203,-\r\n"
                   "2003,音乐假日,栅栏,音乐假日栅栏,12000,60,-\r\n"
                   "2004,音乐假日,狗窝,音乐假日狗窝,18000,60,90\r\n"
                   "2005,江南乐园,背景,江南乐园背景,88000,303,7\r\n");
}

// What the console shows, read back from its screen buffer.
std::wstring ConsoleText()
{
    const Handle screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (screen.get() == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen.get(), &info))
        return {};
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen.get(), text.data(), cells, COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

TEST_F(CatalogueWindowsTest, AConsoleShowsTheChineseTextWhateverItsCodePage)
{
    // A console of this test's own, in a code page that has no Chinese: the
    // program's UTF-8 bytes would show as mojibake there.
    FreeConsole();
    if (!AllocConsole())
        GTEST_SKIP() << "no console can be made here: " << GetLastError();
    {
        // Wine without a display makes a console that takes no text.
        const Handle screen(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                        nullptr));
        DWORD written = 0;
        if (!WriteConsoleW(screen.get(), L"\r", 1, &written, nullptr)) {
            FreeConsole();
            GTEST_SKIP() << "the console made here takes no text: " << GetLastError();
        }
    }
    SetConsoleOutputCP(437);

    EXPECT_EQ(Start(L"farm \"" + OldSample().wstring() + L"\" --where id<=2005 --excel", false),
              DWORD{kExitSuccess});
    EXPECT_EQ(Start(L"farm --colour", false), DWORD{kExitUsage});
    const std::wstring shown = ConsoleText();
    FreeConsole();

    for (const wchar_t* text : {L"有效期(天)", L"江南乐园背景", L"音乐假日狗窝", L"用法 / Usage:"})
        EXPECT_NE(shown.find(text), std::wstring::npos) << "not on the console: " << Utf8(fs::path(text));
    // The mark that starts --excel's output is not shown.
    EXPECT_EQ(shown.find(L'\xFEFF'), std::wstring::npos);
}

} // namespace
