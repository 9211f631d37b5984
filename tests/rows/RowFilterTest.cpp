// --where conditions: each operator on numeric and text columns, the list's
// "-" against numeric comparisons, text compared as the list sorts it,
// searches that must not match across a double-byte character's bytes, and
// every wrong form with its message.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RowFilter.h"
#include "TestRows.h"

namespace {

TEST(RowFilterTest, ConditionsMatchAsTheListComparesItsCells)
{
    const CatalogueRow priced = MakeRowFromUtf8({.id = "2005",
                                                 .suitSeries = "江南乐园",
                                                 .typeName = "背景",
                                                 .itemName = "江南乐园背景",
                                                 .price = "5000",
                                                 .experience = "303",
                                                 .validDays = "7"});
    const CatalogueRow dashed = MakeRowFromUtf8({.id = "010",
                                                 .suitSeries = "Abc",
                                                 .typeName = "狗窝",
                                                 .itemName = "两瑻",
                                                 .price = "-",
                                                 .experience = "",
                                                 .validDays = "-"});
    const CatalogueRow lettered = MakeRowFromUtf8({.id = "2",
                                                   .suitSeries = "乤",
                                                   .typeName = "屋子",
                                                   .itemName = "x江y",
                                                   .price = "4999",
                                                   .experience = "$1388",
                                                   .validDays = "-3"});
    const CatalogueRow sino = MakeRowFromUtf8({.id = "3",
                                               .suitSeries = "s",
                                               .typeName = "背景",
                                               .itemName = "癮",
                                               .price = "1",
                                               .experience = "1",
                                               .validDays = "1"});
    const struct
    {
        const char* condition;
        const CatalogueRow& row;
        bool matches;
    } cases[] = {
        {"price>=5000", priced, true},
        {"price>5000", priced, false},
        {"price<=4999", lettered, true},
        {"price<5000", priced, false},
        {"price=5000", priced, true},
        {"price!=5000", priced, false},
        {"价格=5000", priced, true},
        // The sort keys' integer conversion: hexadecimal, leading zeros, signs.
        {"exp=5000", lettered, true},
        {"id=10", dashed, true},
        {"days<0", lettered, true},
        // Negative values in the list's order, by growing magnitude.
        {"days<-4", lettered, true},
        // '-' and an empty cell are no integers: no numeric comparison
        // matches them, not even "!=".
        {"price>=0", dashed, false},
        {"price<0", dashed, false},
        {"price!=5000", dashed, false},
        {"exp!=1", dashed, false},
        {"有效期(天)=7", dashed, false},
        // "~" looks at the cell's text, numeric columns too.
        {"price~-", dashed, true},
        {"price~00", priced, true},
        // Text: equality and the list's order (code page 936: 背景 狗窝 屋子 栅栏).
        {"类型=背景", priced, true},
        {"type!=背景", priced, false},
        {"type<栅栏", priced, true},
        {"type>=屋子", dashed, false},
        {"type>狗窝", lettered, true},
        {"suit=ABC", dashed, true},
        {"suit<abd", dashed, true},
        {"name~江南", priced, true},
        {"name~乐园背", priced, true},
        {"单品名称~江", lettered, true},
        {"suit~b", dashed, true},
        // 两瑻 is C1 BD AD 8F: the middle two bytes are 江's, BD AD.
        {"name~江", dashed, false},
        // 乤 is 81 61: its trail byte is an 'a', but no letter is in the cell.
        {"suit~a", lettered, false},
        {"suit~A", lettered, false},
        {"suit=乤", lettered, true},
        {"suit>a", lettered, true},
        // Text compares exactly as --sort orders it: a-z folded in every
        // byte, so 癮 (B0 61) reads as 癆 (B0 41) and comes before 癙 (B0 50);
        // "~" takes a double-byte character by its bytes as they stand.
        {"name<癙", sino, true},
        {"name=癆", sino, true},
        {"name>=癙", sino, false},
        {"name~癆", sino, false},
        {"name~癮", sino, true},
        {"suit~ABC", dashed, true},
        // Spaces around the operator are ignored, for text as for numbers,
        // and an operator's character may stand in the value.
        {" price >=5000", priced, true},
        {"price >= 5000 ", priced, true},
        {"type = 背景", priced, true},
        {"类型 != 背景", priced, false},
        {"name ~ 江南", priced, true},
        {"name~x江y", lettered, true},
        {"name=江南乐园背景=", priced, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        const ParsedCondition parsed = ParseCondition(c.condition);
        ASSERT_EQ(parsed.problem, "");
        EXPECT_EQ(parsed.condition.Matches(c.row), c.matches);
    }
}

TEST(RowFilterTest, AllConditionsMustMatch)
{
    const CatalogueRow row = MakeRowFromUtf8({.id = "2005",
                                              .suitSeries = "江南乐园",
                                              .typeName = "背景",
                                              .itemName = "江南乐园背景",
                                              .price = "88000",
                                              .experience = "303",
                                              .validDays = "7"});
    std::vector<RowCondition> conditions;
    EXPECT_TRUE(MatchesAll(conditions, row));
    for (const char* text : {"type=背景", "price>=50000"})
        conditions.push_back(ParseCondition(text).condition);
    EXPECT_TRUE(MatchesAll(conditions, row));
    conditions.push_back(ParseCondition("exp<300").condition);
    EXPECT_FALSE(MatchesAll(conditions, row));
}

TEST(RowFilterTest, AWrongConditionSaysWhatIsWrong)
{
    const struct
    {
        const char* condition;
        std::string problem;
    } cases[] = {
        {"price", "'price' has no operator (= != < <= > >= ~)"},
        {"", "'' has no operator (= != < <= > >= ~)"},
        {"price!5000", "'price!5000': '!' is no operator (= != < <= > >= ~)"},
        {">=5000", "'>=5000' names no column"},
        {"colour=red", "no column 'colour' (id, suit, type, name, price, exp, days or a header caption)"},
        {"price>=abc", "'price>=abc': price compares numbers, and 'abc' is not an integer"},
        {"price>=", "'price>=': price compares numbers, and '' is not an integer"},
        {"price==5000", "'price==5000': price compares numbers, and '=5000' is not an integer"},
        {"price=>5000", "'price=>5000': price compares numbers, and '>5000' is not an integer"},
        {"days=-", "'days=-': days compares numbers, and '-' is not an integer"},
        {"价格<9999999999", "'价格<9999999999': 价格 compares numbers, and '9999999999' is not an integer"},
        {"name~", "'name~' has nothing to look for"},
        {"name=\xF0\x9F\x90\x84",
         "'name=\xF0\x9F\x90\x84' has a character that code page 936 lacks, which no "
         "cell can hold"},
        // Arguments are UTF-8: a lone byte, or a character cut short, is no
        // character of code page 936 either, but an error.
        {"name~\xBD", "'name~\\xBD' is not UTF-8 text"},
        {"name=江\xE5\x8D", "'name=江\\xE5\\x8D' is not UTF-8 text"},
        {"\xC0\xE0\xD0\xCD=\xB1\xB3\xBE\xB0",
         "'\\xC0\\xE0\\xD0\\xCD=\\xB1\\xB3\\xBE\\xB0' is not UTF-8 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(ParseCondition(c.condition).problem, "--where: " + c.problem);
    }
}

} // namespace
