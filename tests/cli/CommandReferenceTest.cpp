// Where velkor-catalogue is explained, each says what its option table says:
// --help and the manual pages as the build made them, and 说明.txt, which is
// written by hand and held to the table here.

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "CommandHelp.h"
#include "CommandOutcome.h"
#include "ManPage.h"
#include "OptionTable.h"
#include "TestFiles.h"

namespace {

// Text with every space and line break taken out: the help wraps its lines.
std::string Squeezed(std::string_view text)
{
    std::string squeezed;
    for (const char c : text) {
        if (c != ' ' && c != '\n' && c != '\r')
            squeezed += c;
    }
    return squeezed;
}

TEST(CommandReferenceTest, TheHelpHoldsEveryOptionAndItsTexts)
{
    const Outcome help = RunCommand({"--help"});
    const std::string squeezed = Squeezed(help.out);
    for (const CommandOption& option : CommandOptions()) {
        SCOPED_TRACE(option.name);
        std::string heading = "  ";
        heading += option.name;
        if (!option.value.empty()) {
            heading += ' ';
            heading += option.value;
        }
        EXPECT_NE(help.out.find(heading), std::string::npos);
        EXPECT_NE(squeezed.find(Squeezed(option.chinese)), std::string::npos);
        EXPECT_NE(squeezed.find(Squeezed(option.english)), std::string::npos);
        // Options are typed as the synopsis shows them.
        EXPECT_EQ(ExportSynopsis().find(std::string(option.name)) != std::string::npos, option.inSynopsis);
    }
    // Every line fits a console of 80 columns, but the synopsis and examples.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("velkor-catalogue ") == std::string::npos &&
            line.find("http://") == std::string::npos) {
            EXPECT_LE(line.size(), 3 * 78u) << line;
        }
    }
}

// The value of --format names each format of the table.
TEST(CommandReferenceTest, FormatsNamedOnce)
{
    std::string names;
    for (const FormatName& format : FormatNames()) {
        if (!names.empty())
            names += '|';
        names += format.name;
    }
    for (const CommandOption& option : CommandOptions()) {
        if (option.name == "--format") {
            EXPECT_EQ(option.value, names);
        }
    }
}

#ifdef VELKOR_CATALOGUE_MAN_PAGE
TEST(CommandReferenceTest, TheManualPagesAreTheTablesAsBuilt)
{
    EXPECT_EQ(ReadUtf8NamedFile(VELKOR_CATALOGUE_MAN_PAGE), ManPage(ManPageLanguage::English));
    EXPECT_EQ(ReadUtf8NamedFile(VELKOR_CATALOGUE_MAN_PAGE_ZH), ManPage(ManPageLanguage::Chinese));
    const std::string page = ManPage(ManPageLanguage::English);
    for (const CommandOption& option : CommandOptions()) {
        std::string name;
        for (const char c : option.name)
            name += c == '-' ? "\\-" : std::string(1, c);
        const std::string tag = !option.value.empty() ? ".BI \"" : !option.alias.empty() ? ".B \"" : ".B ";
        EXPECT_NE(page.find(".TP\n" + tag + name), std::string::npos) << option.name;
    }
    // No text line may start as a roff request would.
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '\'')
            ADD_FAILURE() << line;
    }
}
#endif

// 说明.txt's list of options, its examples in double quotes that the Command
// Prompt reads as a POSIX shell does, and nothing the table lacks.
TEST(CommandReferenceTest, TheChineseReadmeKeepsToTheTable)
{
    const std::string readme = ReadUtf8NamedFile(VELKOR_README);
    ASSERT_FALSE(readme.empty());
    std::set<std::string> named;
    const std::regex optionWord("--[a-z]+");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), optionWord);
         it != std::sregex_iterator(); ++it)
        named.insert(it->str());
    std::set<std::string> table;
    for (const CommandOption& option : CommandOptions()) {
        table.insert(std::string(option.name));
        if (option.inSynopsis) {
            EXPECT_TRUE(named.contains(std::string(option.name))) << option.name << " is not in 说明.txt";
        }
    }
    for (const std::string& name : named)
        EXPECT_TRUE(table.contains(name)) << name << " of 说明.txt is no option";

    // A condition with ">" or "<" is in double quotes wherever it stands.
    const std::regex bareCondition("[^\"a-z]([a-z]+|价格|经验)(>=|<=|>|<)[0-9]");
    EXPECT_FALSE(std::regex_search(readme, bareCondition));
    EXPECT_EQ(readme.find("'price"), std::string::npos);
    EXPECT_NE(readme.find("--where \"price>=5000\""), std::string::npos);
}

} // namespace
