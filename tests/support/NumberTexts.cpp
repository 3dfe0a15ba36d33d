/*
 * Builds one text report of how numbers are written and read back, by running fixed lists of
 * doubles, floats and strings through the game's own formatting and parsing functions. The units
 * table is loaded first, since the short coin labels take their suffixes from it. Values are
 * printed beside their bit patterns, so a difference too small to show in decimal still changes
 * the line. The lines follow the order of the lists, so reordering a list changes the report as
 * much as a changed result does.
 */
#include "support/NumberTexts.h"

#include <cfloat>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <type_traits>

#include "data/RefUnits.h"
#include "engine/Format.h"
#include "framework/D2TableMgr.h"
#include "framework/NumberText.h"
#include "framework/ToolMgr.h"
#include "model/CurrencyMgr.h"

namespace {

// A float's or double's bits in hexadecimal: two texts differ exactly when the values do.
template <class F>
std::string Bits(F v) {
    // The unsigned type has the size of F, so the copy fills it exactly, and memcpy reads the bits
    // without breaking the aliasing rules.
    std::conditional_t<sizeof(F) == 8, uint64_t, uint32_t> bits;
    std::memcpy(&bits, &v, sizeof bits);
    char text[24];
    // Two digits a byte with leading zeros kept: 0.5 as a double gives 3fe0000000000000, 1.0f
    // gives 3f800000. The longest text is 16 digits and a terminator, which fits the buffer.
    std::snprintf(text, sizeof text, "%0*llx", static_cast<int>(2 * sizeof bits), static_cast<unsigned long long>(bits));
    return text;
}

// Values as the game meets them: coins from a new game to the late game and beyond, prices,
// rates, halves that round, and the edges of the double.
const double kDoubles[] = {0,
                           0.5,
                           1,
                           2.5,
                           -2.5,
                           0.125,
                           1.005,
                           0.1 + 0.2,
                           7.0 / 3,
                           12.34,
                           99.995,
                           999,
                           999.6,
                           999.96,
                           1000,
                           1500,
                           12340,
                           123456,
                           999999,
                           1234567.891,
                           987654321,
                           2.5e9,
                           1e12,
                           123456789012345.0,
                           1e15,
                           1.5e16,
                           9007199254740993.0,
                           9.87654321e30,
                           1e100,
                           1e-5,
                           0.0001,
                           -0.0001,
                           DBL_MAX,
                           DBL_MIN,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};

// Floats the game writes: frame times, speeds, fill amounts, table rates.
const float kFloats[] = {0.0f,   0.1f,      1.0f / 3,  0.0166667f, 16.6f,   60.0f,      1.5f,
                         3.14159f, 123.456f, 1e10f,     1e-10f,     FLT_MAX, FLT_MIN, -0.75f};

// Texts the game reads as numbers: table cells, saved coins, and the damaged kinds.
const char* const kTexts[] = {"0",         "42",          " 42 ",     "-17",       "+5",       "2147483647",
                              "2147483648", "-2147483648", "-2147483649", "1,234.5", "1,,2",     "12.5",
                              "0.1",       "1.5E+16",     "1.5e-7",   "12.5e",     "12.5e+",   ".5",
                              "5.",        ".",           "",         "   ",       "abc",      "12abc",
                              "0x10",      "1e400",       "-1e400",   "1e-400",    "3.4028236e38", "1e-50",
                              "inf",       "NaN",         "987654321", "9.87654321E+30", "123456789012345678901234567890",
                              "  -0.0  ",  "1\t",         "\t-3.25\n"};

std::string Quoted(const char* text) {
    std::string out = "\"";
    // Tabs and newlines are spelled out so that a case never breaks its report line in two. Quotes
    // and backslashes are copied as they are; the present cases hold neither.
    for (const char* p = text; *p; ++p) {
        if (*p == '\t') out += "\\t";
        else if (*p == '\n') out += "\\n";
        else out += *p;
    }
    return out + "\"";
}

void LoadUnits() {
    std::ifstream in(std::string(FORGEWORKS_SOURCE_ASSETS) + "/refdata/units.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Emptied first, so a second report in the same process loads into a clean map as the first
    // did.
    RefUnits::cacheMap.Clear();
    D2TableMgr::LoadByTable(RefUnits::cacheMap, D2TableMgr::LoadTableByText("units", text.str(), 2, 3));
}

}  // namespace

std::string NumberTextReport() {
    LoadUnits();
    const ToolMgr& tool = ToolMgr::Instance();
    std::ostringstream out;
    for (double v : kDoubles) {
        const std::string coin = CurrencyMgr::CoinText(v);
        double back = 0;
        // The coin text is read back at once, and the bits of the result stand on the same line as
        // the original's, so digits lost in writing show up there.
        const bool read = CurrencyMgr::ParseCoinText(coin, back);
        out << "coin " << Bits(v) << " \"" << coin << "\" reads " << (read ? Bits(back) : "fail") << '\n';
        out << "fixed " << Bits(v) << " \"" << engine::FormatFixed(v, 0) << "\" \"" << engine::FormatFixed(v, 1)
            << "\" \"" << engine::FormatFixed(v, 2) << "\"\n";
        out << "general " << Bits(v) << " \"" << engine::FormatGeneral(v, 7) << "\" \"" << engine::ToText(v) << "\"\n";
        // Labels are made only for finite, non-negative values below 1e300. This drops -2.5,
        // -0.0001, DBL_MAX, infinity and NaN from the label lines, while 1e100 and DBL_MIN stay
        // in.
        if (std::isfinite(v) && v >= 0 && v < 1e300)
            out << "label " << Bits(v) << " \"" << tool.ACNum(v, false, 3) << "\" \"" << tool.ACNum(v, true, 3)
                << "\" \"" << tool.ACNum(v, false, 6) << "\" \"" << tool.ACNumToRound(v, 3) << "\" unit \""
                << tool.GetNumToUnit(v) << "\"\n";
    }
    // The floats have a loop of their own so that they reach the float overloads and print 8 hex
    // digits, not the 16 of a double.
    for (float v : kFloats)
        out << "float " << Bits(v) << " \"" << engine::FormatFloat(v) << "\" \"" << engine::ToText(v) << "\" \""
            << engine::Format("{0} ms", v) << "\"\n";
    for (const char* text : kTexts) {
        // Fresh zeros for every text, so no result can carry over from the case before.
        int32_t i = 0;
        float f = 0;
        double d = 0;
        const bool iread = NumberText::TryParseInt(text, i), fread = NumberText::TryParseFloat(text, f),
                   dread = NumberText::TryParseDouble(text, d);
        // The flags decide what is printed: a failed read shows as fail, whatever it left in the
        // variable, and so differs from a text that really reads as 0.
        out << "read " << Quoted(text) << " int " << (iread ? std::to_string(i) : "fail") << " float "
            << (fread ? Bits(f) : "fail") << " double " << (dread ? Bits(d) : "fail") << '\n';
    }
    return out.str();
}
