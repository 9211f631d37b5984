// Where velkor-catalogue is explained, each says what its option table says:
// --help and the manual pages as the build made them, and 说明.txt and the
// README's synopsis, which are written by hand and held to the table here.

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "ChildStatus.h"
#include "CommandHelp.h"
#include "CommandLine.h"
#include "CommandOutcome.h"
#include "ManPage.h"
#include "OptionTable.h"
#include "ScratchFolder.h"
#include "ShellQuote.h"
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
        EXPECT_NE(help.out.find("\n  " + OptionHeading(option) + "\n"), std::string::npos);
        EXPECT_NE(squeezed.find(Squeezed(option.chinese)), std::string::npos);
        EXPECT_NE(squeezed.find(Squeezed(option.english)), std::string::npos);
        // Options are typed as the synopsis shows them.
        EXPECT_EQ(ExportSynopsis().find(std::string(option.name)) != std::string::npos,
                  option.synopsis == SynopsisPlace::Listed);
        EXPECT_EQ(AloneSynopsis().find(std::string(option.name)) != std::string::npos,
                  option.synopsis == SynopsisPlace::Alone);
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

// The parser takes as many operands as the usage lines show, in each form,
// with each kind the help names.
TEST(CommandReferenceTest, TheParserCountsTheOperandsTheSynopsisShows)
{
    for (const CommandForm* form : {&ExportForm(), &DiffForm()}) {
        const std::size_t most = 1 + form->sources.size();
        const std::size_t least = form->sourcesOptional ? 1 : most;
        for (const KindName& kind : KindNames()) {
            for (std::size_t count = 0; count <= most + 1; ++count) {
                SCOPED_TRACE(std::string(form->word) + " " + std::string(kind.name) + " with " +
                             std::to_string(count) + " operands");
                std::vector<std::string> args;
                if (!form->word.empty())
                    args.emplace_back(form->word);
                for (std::size_t i = 0; i < count; ++i)
                    args.push_back(i == 0 ? std::string(kind.name) : "source" + std::to_string(i) + ".xml");
                const ParsedCommandLine parsed = ParseCommandLine(args);
                const bool fits = count >= least && count <= most;
                ASSERT_EQ(parsed.outcome == ParsedCommandLine::Outcome::Run, fits) << parsed.problem;
                if (fits) {
                    const RowOptions& rows = form->word.empty() ? std::get<ExportRequest>(parsed.request).rows
                                                                : std::get<DiffRequest>(parsed.request).rows;
                    EXPECT_EQ(rows.kind, kind.kind);
                }
            }
        }
        EXPECT_NE((form->word.empty() ? ExportSynopsis() : DiffSynopsis()).find(FormOperands(*form)),
                  std::string::npos);
    }
}

// The README's synopsis block is the usage lines, as the tables make them.
TEST(CommandReferenceTest, TheReadmeSynopsisIsTheTables)
{
    const std::string readme = ReadUtf8NamedFile(VELKOR_README_MD);
    const std::size_t section = readme.find("\n## The catalogue on the command line\n");
    ASSERT_NE(section, std::string::npos);
    // The section's first indented block.
    const std::size_t block = readme.find("\n\n    ", section);
    ASSERT_NE(block, std::string::npos);
    const std::size_t end = readme.find("\n\n", block + 2);
    const std::string expected =
        "    " + ExportSynopsis() + "\n    " + DiffSynopsis() + "\n    " + AloneSynopsis();
    EXPECT_EQ(readme.substr(block + 2, end - block - 2), expected);
}

// The manual pages as the build wrote them, lint-clean, with every option's
// heading as --help prints it.
#ifdef VELKOR_CATALOGUE_MAN_PAGE
TEST(CommandReferenceTest, TheManualPagesAreTheTablesAsBuilt)
{
    EXPECT_EQ(ReadUtf8NamedFile(VELKOR_CATALOGUE_MAN_PAGE), ManPage(ManPageLanguage::English));
    EXPECT_EQ(ReadUtf8NamedFile(VELKOR_CATALOGUE_MAN_PAGE_ZH), ManPage(ManPageLanguage::Chinese));
    // No text line may start as a roff request would.
    for (const ManPageLanguage language : {ManPageLanguage::English, ManPageLanguage::Chinese}) {
        std::istringstream lines(ManPage(language));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] == '\'')
                ADD_FAILURE() << line;
        }
    }
}

TEST(CommandReferenceTest, TheManualPagesPassLintAndReadBack)
{
    const ScratchFolder folder("velkor-man-");
    const std::string report = folder.File("report").string();
    const auto mandoc = [&](const std::string& arguments) {
        return ExitCodeOf(std::system(("mandoc " + arguments + " > " + Quoted(report) + " 2>&1").c_str()));
    };
    if (mandoc("-Tlint " + Quoted(VELKOR_CATALOGUE_MAN_PAGE)) == 127) {
#ifdef _WIN32
        GTEST_SKIP() << "no mandoc here";
#else
        FAIL() << "mandoc is missing: tools/install_packages.sh installs it";
#endif
    }
    for (const char* page :
         {VELKOR_CATALOGUE_MAN_PAGE, VELKOR_CATALOGUE_MAN_PAGE_ZH, VELKOR_WINDOW_MAN_PAGE}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(mandoc("-Tlint " + Quoted(page)), 0);
        EXPECT_EQ(ReadUtf8NamedFile(report), "");
    }

    // The English page as a reader shows it, overstruck bold taken off.
    ASSERT_EQ(mandoc("-Tutf8 " + Quoted(VELKOR_CATALOGUE_MAN_PAGE)), 0);
    std::string shown;
    for (const char c : ReadUtf8NamedFile(report)) {
        if (c != '\b') {
            shown += c;
            continue;
        }
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty())
            shown.pop_back();
    }
    // A heading shorter than the indent has its text on its own line.
    for (const CommandOption& option : CommandOptions()) {
        const std::string heading = "\n       " + OptionHeading(option);
        EXPECT_TRUE(shown.find(heading + "\n") != std::string::npos ||
                    shown.find(heading + "  ") != std::string::npos)
            << option.name;
    }
    for (const std::string& synopsis : {ExportSynopsis(), DiffSynopsis(), AloneSynopsis()})
        EXPECT_NE(shown.find(synopsis), std::string::npos) << synopsis;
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
        if (option.synopsis == SynopsisPlace::Listed) {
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
