/*
 * Checks how the text of a field becomes a number, a count of days or a type name. The table for
 * StrToInt sets out the number rules; ValidDays and the two type functions show the same rules at
 * work, hex forms and leading blanks included, and answer with a dash where the text is no number.
 */
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "CatalogueReference.h"
#include "TextCut.h"

namespace {

using namespace std::string_literals;

// Blanks may lead, but no tab or newline, and nothing may trail except a zero byte, which ends the
// text. Decimals must fit int32, while hex may fill all 32 bits and wraps: $FFFFFFFF is -1, and
// with a minus sign 1. Leading zeros do not count towards the width.
TEST(StrToInt, Cases)
{
    const struct
    {
        // A std::string keeps the zero bytes some cases hold. One of them writes the zero and the
        // 12 as separate literals, because \012 would be a single octal escape.
        std::string text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"010", 10},
        {"   42", 42},
        {"+7", 7},
        {"-7", -7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"000000000000000000001", 1},
        {"$15180", 86400},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        {"$7FFFFFFF", INT32_MAX},
        {"$80000000", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"-$80000000", INT32_MIN},
        {"$00000000FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-x", std::nullopt},
        {"$g", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"\t1", std::nullopt},
        {"\n1", std::nullopt},
        {"1e3", std::nullopt},
        {"12\0xyz"s, 12},
        {"\0"s
         "12",
         std::nullopt},
        {"00x1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << testing::PrintToString(c.text);
}

// Just the text "0" gives a dash, not the value zero: "00" and " 0" convert and give 0 days.
// Division by 86400 rounds towards zero, so -86399 gives 0 and 2147483647 gives 24855.
TEST(ValidDays, Cases)
{
    const struct
    {
        std::string seconds;
        std::string days;
    } cases[] = {
        {"0", "-"},
        {"", "-"},
        {"00", "0"},
        {" 0", "0"},
        {"86399", "0"},
        {"86400", "1"},
        {"2592000", "30"},
        {" 2592000", "30"},
        {"2592000 ", "-"},
        {"-86400", "-1"},
        {"-86399", "0"},
        {"$15180", "1"},
        {"2147483648", "-"},
        {"abc", "-"},
        {"-2147483648", "-24855"},
        {"0\0"s, "0"},
        {"999999999", "11574"},
        {"2147483647", "24855"},
        {"0000000000", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidDays(c.seconds), c.days) << testing::PrintToString(c.seconds);
}

// The code is compared as a number, so "+2" and "$3" find their names. A trailing blank fails
// here, although ReadFarmRows accepts one because it trims the type first.
TEST(TypeNames, Farm)
{
    const struct
    {
        std::string code;
        std::string name;
    } cases[] = {
        {"1", gbk::kBackground},
        {"+2", gbk::kHouse},
        {"$3", gbk::kFence},
        {"4", gbk::kKennel},
        {" 2", gbk::kHouse},
        {"0", "-"},
        {"5", "-"},
        {"x", "-"},
        {"1 ", "-"},
        {"", "-"},
        {"-1", "-"},
        {"\0"s, "-"},
        {" ", "-"},
        {"$", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FarmTypeName(c.code), c.name) << testing::PrintToString(c.code);
}

// Hex 65 is 6 * 16 + 5 = 101, so both hex spellings name the same type as the decimal one.
TEST(TypeNames, Pasture)
{
    const struct
    {
        std::string code;
        std::string name;
    } cases[] = {
        {"101", gbk::kBackground},
        {" 101", gbk::kBackground},
        {"$65", gbk::kBackground},
        {"0x65", gbk::kBackground},
        {"100", "-"},
        {"101 ", "-"},
        {"", "-"},
        {"1", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PastureTypeName(c.code), c.name) << testing::PrintToString(c.code);
}

} // namespace
