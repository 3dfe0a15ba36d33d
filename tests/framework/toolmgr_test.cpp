/*
 * Checks number formatting with unit suffixes, interpolation of counts, hex colours and number
 * parsing against exact results. The suffixes live in the static RefUnits::cacheMap, which SetUp
 * fills with five rows after resetting the world; a test that needs other suffixes clears and
 * refills it before it calls ToolMgr. The suffix is chosen by how often the amount was divided by
 * 1000, with n divisions using key n - 1, so rows and keys of that map decide many of the results.
 * The parsing test at the end needs no world and uses no fixture.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "data/RefDataMgr.h"
#include "data/RefUnits.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "framework/D2TableMgr.h"
#include "framework/NumberText.h"
#include "framework/ToolMgr.h"

using engine::Log;
using engine::LogLevel;

namespace {

struct UnitCase {
    double num;
    const char* text;
};

class ToolMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
        Units("K\nM\nB\nT\naa\n");
        // Fetched after the reset, so no pointer from before it is used.
        tool = &ToolMgr::Instance();
    }
    // Fills the units cache with one suffix per line, keys 0, 1, 2 ...
    static void Units(const std::string& parts) {
        // Cleared first so that a shorter list does not leave suffixes of a longer one behind.
        RefUnits::cacheMap.Clear();
        std::string text = "units\nUnitsID\tPart\n";
        int key = 0;
        std::size_t start = 0;
        // Each suffix must end with a line feed, the last one too, because text after the final
        // one is ignored. "K\nM\n" becomes the rows 0 K and 1 M.
        for (std::size_t end; (end = parts.find('\n', start)) != std::string::npos; start = end + 1)
            text += std::to_string(key++) + "\t" + parts.substr(start, end - start) + "\n";
        D2TableMgr::LoadByTable(RefUnits::cacheMap, D2TableMgr::LoadTableByText("units", text, 2, 3));
    }
    ToolMgr* tool = nullptr;
};

TEST_F(ToolMgrTest, ShortNumberForm) {
    struct Case {
        double num;
        bool getFloat;
        const char* text;
    };
    // Rounding comes after the division and does not start another one: 999999 is divided once to
    // 999.999 and shown as 1000K, not 1M. Four significant digits are kept, so 12340 gives 12.34K
    // and 123456 gives 123.5K. Below 1000 the flag decides: 2.5 without it becomes 3, while 999.96
    // with it keeps a decimal and reads 1000.0.
    const Case cases[] = {
        {0, false, "0"},          {0.5, true, "0.5"},        {2.5, false, "3"},        {999, false, "999"},
        {999.6, false, "1000"},   {1000, false, "1K"},       {1000.4, false, "1K"},    {1500, false, "1.5K"},
        {12340, false, "12.34K"}, {123456, false, "123.5K"}, {999999, false, "1000K"}, {1000000, false, "1M"},
        {120000, false, "120K"},  {2.5e9, false, "2.5B"},    {1e12, false, "1T"},      {999.96, true, "1000.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(tool->ACNum(c.num, c.getFloat, 3), c.text) << c.num;
}

TEST_F(ToolMgrTest, SuffixesNeedOneRowMoreThanTheDivisions) {
    // With two rows, one division is within the limit and gives K. Two divisions are not, although
    // M is in the table under key 1, so GetUnit(2) is empty and the million loses its suffix.
    Units("K\nM\n");
    EXPECT_EQ(tool->ACNum(1000, false, 3), "1K");
    EXPECT_EQ(tool->ACNum(1000000, false, 3), "1");  // two divisions need three rows
    EXPECT_EQ(tool->GetUnit(0), "");
    EXPECT_EQ(tool->GetUnit(1), "K");
    EXPECT_EQ(tool->GetUnit(2), "");
    // Exactly 1000 gets no unit here, though ACNum writes it as 1K; this method divides only above
    // 1000.
    EXPECT_EQ(tool->GetNumToUnit(1000), "");
    EXPECT_EQ(tool->GetNumToUnit(1500), "K");
}

TEST_F(ToolMgrTest, GapInTheUnitsKeysLogsTheMissingKey) {
    RefUnits::cacheMap.Clear();
    D2TableMgr::LoadByTable(RefUnits::cacheMap,
                            D2TableMgr::LoadTableByText("units", "u\nUnitsID\tPart\n0\tK\n2\tB\n3\tT\n", 2, 3));
    // Three rows are enough for two divisions, so the row count lets the call through. The lookup
    // then asks for key 1, which is the gap.
    EXPECT_EQ(tool->GetUnit(2), "");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "error RefUnits key:1"));
    EXPECT_EQ(RefUnits::GetRef(1), nullptr);
}

TEST_F(ToolMgrTest, RoundedShortForm) {
    // 1.5 and 2.5 both go up, to 2K and 3M, so halves are not rounded to the even digit. 999.4 is
    // below 1000 and is rounded without a division.
    EXPECT_EQ(tool->ACNumToRound(1500, 3), "2K");
    EXPECT_EQ(tool->ACNumToRound(999.4, 3), "999");
    EXPECT_EQ(tool->ACNumToRound(2500000, 3), "3M");
}

// Amounts no save can hold any more (the coins are read within range) still end every unit loop:
// an infinite amount is named, the largest finite one gets its divisions, and a unit count below
// zero does not divide for ever.
TEST_F(ToolMgrTest, TheUnitLoopsEndForAnyAmount) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(tool->ACNum(inf, false, 3), "Infinity");
    EXPECT_EQ(tool->ACNum(-inf, false, 3), "-Infinity");
    EXPECT_EQ(tool->ACNum(std::nan(""), true, 3), "NaN");
    EXPECT_EQ(tool->ACNumToRound(inf, 3), "Infinity");
    EXPECT_EQ(tool->GetNumToUnit(inf), "");
    EXPECT_EQ(tool->ACNum(DBL_MAX, false, 3), "179.8");  // 102 divisions: past the table's suffixes
    // Dividing 1e9 by 1000 that often leaves about 1e-300, which is shown as 0.
    EXPECT_EQ(tool->ACNum(1e9, false, -400), "0");        // the loop stops after 103 divisions
    EXPECT_EQ(tool->ACNumToRound(1e9, -400), "0");
}

TEST_F(ToolMgrTest, Lerp) {
    struct Case {
        int32_t a, b;
        float t;
        int32_t value;
    };
    // The step is held between 0 and 1, so 1.2 gives the end value and -1 the start. For 10 to 0
    // at 0.55 the sum is 10 - 5.5 = 4.5, cut to 4; cutting the change alone would give 10 - 5 = 5.
    const Case cases[] = {
        {0, 10, 0.55f, 5}, {0, 10, 1.2f, 10}, {3, 10, -1.0f, 3}, {3, 10, 0.0f, 3}, {3, 10, 1.0f, 10},
        // The whole sum is truncated toward zero, whichever way the count runs.
        {10, 0, 0.55f, 4}, {-10, 0, 0.55f, -4}, {-3, 0, 0.5f, -1}, {-2, 2, 0.6f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tool->Lerp(c.a, c.b, c.t), c.value) << c.a << " " << c.b << " " << c.t;
        EXPECT_EQ(tool->Lerp(int64_t{c.a}, int64_t{c.b}, c.t), int64_t{c.value}) << c.a << " " << c.b << " " << c.t;
    }
    // The 64-bit twin keeps large amounts exact: only the step is single precision.
    EXPECT_EQ(tool->Lerp(int64_t{0}, int64_t{10000000000}, 0.5f), int64_t{5000000000});
    // Floats near this amount lie 8388608 apart, so a sum in single precision could not show the
    // difference of 5 expected here.
    EXPECT_EQ(tool->Lerp(int64_t{123456789012345}, int64_t{123456789012355}, 0.5f), int64_t{123456789012350});
}

// The shipped suffixes: K, M, B, T, then two letters, and a suffix for every double.
TEST_F(ToolMgrTest, ShippedUnitsTable) {
    // SetUp sets no asset root, and its five test suffixes have to go before the shipped table is
    // loaded.
    engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    RefUnits::cacheMap.Clear();
    RefDataMgr::Instance().LoadGeneric(RefUnits::cacheMap);
    ASSERT_GE(RefUnits::cacheMap.size(), 5u);
    // 1e15 takes five divisions and so uses key 4, aa; 1e18 takes six and uses key 5, ab. A
    // negative amount such as -5 comes out without a suffix.
    const UnitCase cases[] = {
        {1000, "1K"},          {1500, "1.5K"},     {999999, "1000K"},  {1e6, "1M"},
        {2.5e9, "2.5B"},       {1.23e12, "1.23T"}, {1e15, "1aa"},      {4.56e17, "456aa"},
        {1e18, "1ab"},         {-5, "-5"},
    };
    for (const UnitCase& c : cases) EXPECT_EQ(tool->ACNum(c.num, false, 3), c.text) << c.num;
    EXPECT_EQ(tool->ACNumToRound(1.5e15, 3), "2aa");
    EXPECT_EQ(tool->GetNumToUnit(1.5e15), "aa");
    // The largest amount a coin count holds still gets a suffix, so no raw 300-digit number is shown.
    const std::string largest = tool->ACNum(DBL_MAX, false, 3);
    // 102 divisions lead to key 101. The check has to be fatal because the next line reads through
    // the pointer.
    ASSERT_NE(RefUnits::GetRef(101), nullptr);
    EXPECT_EQ(largest, "179.8" + RefUnits::GetRef(101)->Part);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(ToolMgrTest, HexToColor) {
    EXPECT_EQ(tool->HexToColor("#FFFFFF"), engine::Color::White());
    engine::Color grey = tool->HexToColor("#808080");
    EXPECT_FLOAT_EQ(grey.r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.a, 1.0f);
    // In the short form each digit is doubled, so the last 8 means hex 88, which is 136.
    EXPECT_FLOAT_EQ(tool->HexToColor("#0F08").a, 136.0f / 255.0f);
    // A digit that is not hex, a missing number sign, a wrong length and no digits at all. Each
    // gives white, which is also a valid result, so the log line is what tells a failure apart.
    for (const char* bad : {"#80808G", "808080", "#12345", "#", ""}) {
        EXPECT_EQ(tool->HexToColor(bad), engine::Color::White()) << bad;
        EXPECT_TRUE(Log::Contains(LogLevel::Error, std::string("Hex ") + bad + " To Color Failed!")) << bad;
    }
}

TEST(NumberReading, CultureNumbers) {
    int32_t i = -1;
    EXPECT_TRUE(NumberText::TryParseInt(" +07 ", i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(NumberText::TryParseInt("-2147483648", i));
    EXPECT_EQ(i, INT32_MIN);
    // 2147483648 is one above the largest 32-bit value and is refused, not wrapped round. Spaces
    // around the number are accepted above, but not between sign and digits.
    for (const char* bad : {"", "12abc", "2147483648", "1.0", "- 1", "1,000"})
        EXPECT_FALSE(NumberText::TryParseInt(bad, i)) << bad;
    double d = 0;
    EXPECT_TRUE(NumberText::TryParseDouble("1.5E+16", d));
    EXPECT_EQ(d, 1.5e16);
    EXPECT_TRUE(NumberText::TryParseDouble("-.25", d));
    EXPECT_EQ(d, -0.25);
    // Thousands separators are accepted here, while the whole-number parser above refuses "1,000".
    EXPECT_TRUE(NumberText::TryParseDouble("12,345.5", d));
    EXPECT_EQ(d, 12345.5);
    // 1e999 is refused as out of range and does not turn into infinity; the written names for
    // infinity and NaN are refused as well.
    for (const char* bad : {"", "abc", "1e", "NaN", "Infinity", "inf", "1.2.3", "0x10", "1e999"})
        EXPECT_FALSE(NumberText::TryParseDouble(bad, d)) << bad;
    float f = 0;
    EXPECT_TRUE(NumberText::TryParseFloat("3.82", f));
    EXPECT_EQ(f, 3.82f);
}

}  // namespace
