/*
 * Checks the helpers that turn values into text, together with the ordered map, enum names and
 * seeded random numbers. The cases are mostly tables of input and exact expected output, with
 * weight on the boundaries where a formatting rule changes. No scene or frame loop is needed; the
 * random generator is the one piece of global state, and its test seeds it before drawing.
 */
#include <gtest/gtest.h>

#include "engine/Enum.h"
#include "engine/Format.h"
#include "engine/OrderedMap.h"
#include "engine/Random.h"

using namespace engine;

// Rounding follows the decimal digits as written, not the binary value: 1.005 is stored slightly
// below that, yet gives 1.01. A result that rounds to zero loses its minus sign, so -0.04 gives
// 0.0.
TEST(FormatTest, FixedRoundsHalfAwayFromZero) {
    struct Case {
        double v;
        int d;
        const char* text;
    } cases[] = {{2.5, 0, "3"},        {-2.5, 0, "-3"},     {0.125, 2, "0.13"}, {999.6, 0, "1000"},
                 {1.005, 2, "1.01"},   {12.34, 2, "12.34"}, {0, 1, "0.0"},      {-0.04, 1, "0.0"},
                 {123.45, 1, "123.5"}, {1e20, 0, "100000000000000000000"},
                 // Whole numbers, on either side of 10^15 where their digits stop being written directly.
                 {434, 0, "434"},      {-7, 2, "-7.00"},    {-0.0, 0, "0"},     {0, 0, "0"},
                 {999999999999999, 1, "999999999999999.0"}, {1e15, 0, "1000000000000000"},
                 {-123456789012345, 0, "-123456789012345"}};
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.v, c.d), c.text) << c.v << " " << c.d;
}

TEST(FormatTest, GeneralFormKeepsSignificantDigitsAndUsesExponentsForHugeValues) {
    EXPECT_EQ(FormatGeneral(12.5, 15), "12.5");
    EXPECT_EQ(FormatGeneral(3, 15), "3");
    // This value has 17 digits before the point, more than the 15 asked for, so it takes an
    // exponent. On the small side 0.0001 is still plain and 0.00001 is not; the exponent has at
    // least two digits.
    EXPECT_EQ(FormatGeneral(1.5e16, 15), "1.5E+16");
    EXPECT_EQ(FormatGeneral(12345678901234.0, 15), "12345678901234");
    EXPECT_EQ(FormatGeneral(0.0001, 15), "0.0001");
    EXPECT_EQ(FormatGeneral(0.00001, 15), "1E-05");
    // Works at float precision: 0.1f widened to a double and shown with 15 digits would reveal its
    // rounding error.
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
}

TEST(FormatTest, PlaceholdersFillInOrder) {
    EXPECT_EQ(Format("表\"{0}\"：第{1}行", "RefBuild", 3), "表\"RefBuild\"：第3行");
    // The number picks the argument, so order and position may differ. Doubled braces print one
    // brace, and a placeholder without an argument stays as it is.
    EXPECT_EQ(Format("{1}{0}{{x}}{2}", "a", "b"), "ba{x}{2}");
}

// The values have gaps and do not start at 0, so names must be looked up by value and not by
// position.
enum class Fruit { Apple = 1, Pear = 4 };
FW_ENUM_NAMES(Fruit, {Fruit::Apple, "Apple"}, {Fruit::Pear, "Pear"});

TEST(EnumTest, NamesParseIgnoringCase) {
    EXPECT_EQ(EnumName(Fruit::Pear), "Pear");
    EXPECT_EQ(EnumParse<Fruit>("aPPle"), Fruit::Apple);
    EXPECT_EQ(EnumParse<Fruit>("plum"), std::nullopt);
    // A value without a name is written as its number.
    EXPECT_EQ(EnumName(static_cast<Fruit>(9)), "9");
    EXPECT_EQ(EnumTypeName<Fruit>(), "Fruit");
}

TEST(OrderedMapTest, KeepsInsertionOrderAndPlaceOfReplacedKeys) {
    OrderedMap<std::string, int> m;
    m["b"] = 1;
    m["a"] = 2;
    m["c"] = 3;
    // Replacing keeps the key's first place; erasing and adding again would move "b" to the end.
    m.Set("b", 10);
    // The key exists, so TryAdd changes nothing and reports false.
    EXPECT_FALSE(m.TryAdd("a", 5));
    m.Erase("a");
    std::vector<std::pair<std::string, int>> seen(m.begin(), m.end());
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"b", 10}, {"c", 3}}));
    EXPECT_EQ(*m.Find("c"), 3);
}

TEST(RandomTest, SeededRangesAreInclusiveAndRepeatable) {
    Random::Seed(7);
    std::vector<int> first;
    bool sawLow = false, sawHigh = false;
    // With eight possible values, 500 draws make missing either end practically impossible, and
    // the fixed seed makes each run the same.
    for (int i = 0; i < 500; ++i) {
        int v = Random::Range(1, 8);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 8);
        sawLow |= v == 1;
        sawHigh |= v == 8;
        if (i < 10) first.push_back(v);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    // The same seed must bring back the first ten values, which are compared one by one.
    Random::Seed(7);
    for (int v : first) EXPECT_EQ(Random::Range(1, 8), v);
}

// Outside text in a message: one line, no raw control reaching a terminal, bounded however long.
TEST(FormatTest, QuotingForAMessageEscapesControlsAndBadBytesAndCutsLongTexts) {
    // Quoting adds the outer quotes and escapes inner quotes and backslashes; escaping alone
    // leaves those two as they are. Bytes that are not valid UTF-8 are shown one by one in hex.
    // Some literals are split, as in "\x9b" "2J", because a hex escape would otherwise take in the
    // digit after it.
    struct Case {
        std::string text;
        const char* quoted;
        const char* escaped;
    } cases[] = {
        {"imgSword[0]", "\"imgSword[0]\"", "imgSword[0]"},
        {"", "\"\"", ""},
        {"a\nb\tc\rd", "\"a\\nb\\tc\\rd\"", "a\\nb\\tc\\rd"},
        {"\x1b[2J\x07\x7f", "\"\\x1B[2J\\x07\\x7F\"", "\\x1B[2J\\x07\\x7F"},
        {std::string("a\0b", 3), "\"a\\x00b\"", "a\\x00b"},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\"", "say \"hi\" \\o/"},
        {"金币 ÷ €", "\"金币 ÷ €\"", "金币 ÷ €"},                         // UTF-8 stays readable
        {"\xc2\x9b" "2J", "\"\\xC2\\x9B2J\"", "\\xC2\\x9B2J"},          // U+009B, a C1 control
        {"\xff\xfe", "\"\\xFF\\xFE\"", "\\xFF\\xFE"},                    // not UTF-8
        {"\xc0\xaf", "\"\\xC0\\xAF\"", "\\xC0\\xAF"},                    // an overlong "/"
        {"\xed\xa0\x80", "\"\\xED\\xA0\\x80\"", "\\xED\\xA0\\x80"},      // a surrogate
        {"\xe2\x82", "\"\\xE2\\x82\"", "\\xE2\\x82"},                    // cut short
        {"\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\"", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuoteForMessage(c.text), c.quoted) << c.text;
        EXPECT_EQ(EscapeForMessage(c.text), c.escaped) << c.text;
    }

    // The limit counts characters of the input, while the note at the end gives the full size in
    // bytes. A text exactly at the limit, as on the next line, is not cut.
    EXPECT_EQ(QuoteForMessage("abcdef", 3), "\"abc\"\u2026 (6 bytes)");
    EXPECT_EQ(QuoteForMessage("abc", 3), "\"abc\"");
    EXPECT_EQ(EscapeForMessage("\x1b\x1b\x1b\x1b", 2), "\\x1B\\x1B\u2026 (4 bytes)");
    EXPECT_EQ(QuoteForMessage("€€€", 2), "\"€€\"\u2026 (9 bytes)");  // characters, not bytes
    // 100 MiB of a byte that grows to four when escaped. The bound below allows 200 characters at
    // four bytes each, plus 40 for the quotes, the ellipsis and the size.
    const std::string huge(100 << 20, '\x1b');
    EXPECT_LE(QuoteForMessage(huge).size(), 200u * 4 + 40);
}
