// 说明.txt as it is packaged: a byte-order mark and CR LF line ends, so that
// Notepad on any Windows shows it right, and the window's own words for its
// buttons, menu items and status texts, taken from the form itself.

#include <string>

#include <gtest/gtest.h>

#include "TestFiles.h"

namespace {

TEST(ReadmeTest, NotepadReadsItOnAnyWindows)
{
    const std::string text = ReadUtf8NamedFile(VELKOR_README);
    ASSERT_GT(text.size(), 1000u);
    EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF"));
    EXPECT_TRUE(text.ends_with("\r\n"));
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a bare line feed at byte " << at;
}

TEST(ReadmeTest, ItUsesTheWindowsOwnWords)
{
    const std::string text = ReadUtf8NamedFile(VELKOR_README);
    const std::string form = ReadUtf8NamedFile(VELKOR_FORM);
    // Captions the form holds, quoted as the player sees them.
    for (const char* caption : {"获取农场", "获取牧场", "数据地址", "统计：", "复制套装名称", "复制单品名称",
                                "组合选中项的ID串到下框", "Ver Beta2", "2009.03 Morvane制作",
                                "Velkor农牧场装饰助手 - Morvane社区"}) {
        SCOPED_TRACE(caption);
        EXPECT_NE(form.find(std::string(">") + caption), std::string::npos) << "not a caption of the form";
        EXPECT_NE(text.find(caption), std::string::npos);
    }
    // The list's columns, the status texts of the three copies, and the
    // command's two uses.
    for (const char* words :
         {"ID号、套装系列、类型、单品名称、价格、经验、有效期(天)", "ID(2005)已经复制到剪贴板",
          "套装名称(江南乐园)已经复制到剪贴板", "单名名称(江南乐园背景)已经复制到剪贴板", "统计：共0套",
          "velkor-catalogue farm", "velkor-catalogue diff farm", "--where"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
}

} // namespace
