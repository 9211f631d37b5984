#pragma once

#include <array>
#include <string_view>

// The exit codes of velkor-catalogue, each with its causes: --help and the
// manual page print this table, so what they say is what the code returns.
// An export's codes are the window's outcomes; diff's are diff(1)'s. 64 is
// the usual code of a wrong command line, for both.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUnsortable = 2;
inline constexpr int kExitUsage = 64;

inline constexpr int kDiffSame = 0;
inline constexpr int kDiffDifferent = 1;
inline constexpr int kDiffTrouble = 2;

struct ExitCode
{
    bool diff; // diff's code, or an export's
    int code;
    std::string_view chinese;
    std::string_view english;
};

inline constexpr std::array<ExitCode, 8> kExitCodes{{
    {false, kExitSuccess, "成功；没有行的目录只输出标题",
     "success; a catalogue without rows prints the header only"},
    {false, kExitFailure,
     "下载失败（附下载器的原因）、文件读不出（附系统的原因）、农场目录不是 UTF-8 或含有它容纳不了的字符、"
     "输出写不进去，或内存不够",
     "the download failed (with the fetcher's reason), the file could not be read (with the system's "
     "reason), the farm text is not UTF-8 or holds a character it cannot hold, the output could not be "
     "written, or memory ran out"},
    {false, kExitUnsortable, "排序时遇到不是整数的单元格，什么也没有输出",
     "the sort met a numeric cell that is not an integer; nothing was printed"},
    {false, kExitUsage,
     "命令行有误：未知选项、缺少值、条件写错、参数不是 UTF-8、http:// 地址含有代码页 936 没有的字符，"
     "或选项不能同用（如 --format xlsx 没有 --output）",
     "the command line is wrong: an unknown option, a missing value, a wrong condition, an argument that "
     "is not UTF-8, an http:// address with a character that code page 936 lacks, or options that do not "
     "go together (such as --format xlsx without --output)"},
    {true, kDiffSame, "两个目录相同（--where 之后）", "the catalogues are the same (after --where)"},
    {true, kDiffDifferent, "有不同", "they differ"},
    {true, kDiffTrouble, "下载、文件、农场目录、输出或内存的问题，同退出码 1",
     "a download, file, farm text, output or memory failed, as for exit code 1"},
    {true, kExitUsage, "命令行有误，同上", "the command line is wrong, as above"},
}};
