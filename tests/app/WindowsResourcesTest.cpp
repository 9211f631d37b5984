// The program file's resources as Windows itself reads them: the version
// block the shell's properties page shows, the program icon and the manifest.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

namespace {

const wchar_t* const kProgram = VELKOR_PROGRAM_FILE;
// The resource types by number: their windows.h names follow UNICODE.
const wchar_t* const kGroupIcon = MAKEINTRESOURCEW(14);
const wchar_t* const kManifest = MAKEINTRESOURCEW(24);

// Keeps the program file mapped for one scope. Views returned by Resource() point into this
// mapping, so the object must outlive them.
class ProgramModule final
{
public:
    // Loaded as data, the program's entry point does not run and its imports are not resolved.
    ProgramModule()
        : module_(
              LoadLibraryExW(kProgram, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {}
    ~ProgramModule()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // A copy would free the same module handle twice.
    ProgramModule(const ProgramModule&) = delete;
    ProgramModule& operator=(const ProgramModule&) = delete;

    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

// Returns a view of the mapped bytes, without copying them; a failure at any step gives an empty
// view. Nothing has to be unlocked or freed here, since the resource lives as long as the module.
std::string_view Resource(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data ? std::string_view(static_cast<const char*>(data), SizeofResource(module, found))
                : std::string_view{};
}

// Asks for the size first and then fills a buffer of that size. Failure of either call yields an
// empty vector, which the caller tests.
std::vector<char> VersionBlock()
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(kProgram, &ignored);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoW(kProgram, 0, size, block.data()))
        block.clear();
    return block;
}

std::wstring VersionString(std::vector<char>& block, const wchar_t* key)
{
    // The key joins language and code page in hexadecimal: 0804, then 03A8, which is 3 * 256 + 168
    // = 936. The Translation entry checked below must name the same pair.
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080403A8\\") + key;
    void* value = nullptr;
    UINT length = 0;
    // A visible marker makes a missing key fail the comparison with a readable message.
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value)
        return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

} // namespace

TEST(WindowsResources, VersionBlockCarriesTheProgramsNamesInChinese)
{
    std::vector<char> block = VersionBlock();
    ASSERT_FALSE(block.empty());

    // The query hands back a pointer into block rather than a copy, so block must stay alive and
    // unchanged while it is used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000002u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00000002u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileFlags, 0u);

    // Mirrors the layout of one entry, language before code page; only the first entry is read.
    struct Translation
    {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation->language, 0x0804);
    EXPECT_EQ(translation->codePage, 936);

    const std::wstring title = L"Velkor\u519c\u7267\u573a\u88c5\u9970\u52a9\u624b"; // Velkor农牧场装饰助手
    for (const wchar_t* key : {L"FileDescription", L"ProductName", L"LegalTrademarks", L"OriginalFilename"})
        EXPECT_EQ(VersionString(block, key), title) << key;
    EXPECT_EQ(VersionString(block, L"InternalName"),
              L"Velkor\u519c\u7267\u88c5\u9970\u52a9\u624b"); // Velkor农牧装饰助手
    EXPECT_EQ(VersionString(block, L"FileVersion"), L"0.2.0.0");
    EXPECT_EQ(VersionString(block, L"ProductVersion"), L"0.2.0.0");
}

TEST(WindowsResources, ProgramIconHasTwelveImagesInChinesePrc)
{
    const ProgramModule program;
    ASSERT_TRUE(program.get());
    // Resource() names no language, so this separate lookup is what ties the icon group to
    // simplified Chinese.
    HRSRC group = FindResourceExW(program.get(), kGroupIcon, L"MAINICON",
                                  MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    ASSERT_TRUE(group);
    const std::string_view directory = Resource(program.get(), L"MAINICON", kGroupIcon);
    // The group starts with three 16-bit fields, the last being the image count. It occupies bytes
    // 4 and 5, hence the minimum of 6 bytes.
    ASSERT_GE(directory.size(), 6u);
    WORD count = 0;
    std::memcpy(&count, directory.data() + 4, sizeof count);
    EXPECT_EQ(count, 12);
}

TEST(WindowsResources, ManifestAsksForCommonControlsSixAsInvoker)
{
    const ProgramModule program;
    ASSERT_TRUE(program.get());
    // Resource number 1 is where Windows looks for the manifest of an executable.
    const std::string_view manifest = Resource(program.get(), MAKEINTRESOURCEW(1), kManifest);
    ASSERT_FALSE(manifest.empty());
    // These are plain text searches, so the order of the attributes and the single spaces between
    // them must match too.
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string_view::npos);
    EXPECT_NE(manifest.find("publicKeyToken=\"6595b64144ccf1df\""), std::string_view::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\" uiAccess=\"false\""), std::string_view::npos);
}

TEST(WindowsResources, ProgramRunsWithoutAConsole)
{
    const ProgramModule program;
    // Clearing the two low bits gives the true base: a handle of 0x400002 becomes 0x400000.
    ASSERT_TRUE(program.get());
    // The module is mapped as an image: its headers are at its base, with the
    // low bits of the handle marking the mapping.
    const auto* base =
        reinterpret_cast<const unsigned char*>(reinterpret_cast<ULONG_PTR>(program.get()) & ~ULONG_PTR{3});
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    // e_lfanew is the offset of the PE headers from the base, so the DOS signature is checked
    // before it is followed.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    // For this subsystem Windows opens no console window when the program starts.
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}
