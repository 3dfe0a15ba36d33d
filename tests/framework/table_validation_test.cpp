/*
 * Damages a shipped table in memory and checks that the start-up check names the damage by table,
 * row and column. Each case follows the same path: the table's text is read into a grid, a cell or
 * row is edited, the result is registered as the resource refdata/<table>, RefDataMgr loads the
 * tables and DataValidation::Check returns the violations. The edited text has to be registered
 * before InitBasic, because that is when the tables are read. Loops over many cases reset the
 * world for each one, since registered texts and log lines are shared state that would carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataValidation.h"
#include "data/RefDataMgr.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"

using engine::Log;

namespace {

std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(FORGEWORKS_SOURCE_ASSETS) + "/refdata/" + name + ".txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A table's text as lines of cells, for small edits.
struct Sheet {
    std::vector<std::vector<std::string>> lines;

    // Splits at line feeds, then at tabs. An empty cell between two tabs is kept, but one after
    // the last tab is lost: "7\t\t3" gives three cells, "7\t" only one. A row can therefore be
    // shorter than the header.
    explicit Sheet(const std::string& text) {
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::stringstream cs(line);
            for (std::string cell; std::getline(cs, cell, '\t');) cells.push_back(cell);
            lines.push_back(cells);
        }
    }
    // Puts tabs between cells and ends every line with a line feed, the last one included, so a
    // file without a final line end gains one.
    std::string Text() const {
        std::string out;
        for (const auto& cells : lines) {
            for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
            out += "\n";
        }
        return out;
    }
    // Returns the index into lines, not the number of the data row, and takes the first row whose
    // key cell matches as text. ADD_FAILURE does not end the test, so the 0 after it is just an
    // index that exists; the test has failed by then.
    std::size_t Row(const std::string& key) const {
        for (std::size_t i = 2; i < lines.size(); ++i)
            if (lines[i][0] == key) return i;
        ADD_FAILURE() << "no row " << key;
        return 0;
    }
    // Looks the name up in the header line, with the same fallback to 0 after a recorded failure
    // as Row.
    std::size_t Column(const std::string& name) const {
        for (std::size_t i = 0; i < lines[1].size(); ++i)
            if (lines[1][i] == name) return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    // Returns the sheet so that edits can be chained, as in the case that swaps two floor types.
    // The row is looked up afresh in each call, so once the key cell itself is changed, the row is
    // found only under its new key. The row must be long enough to hold the column.
    Sheet& Set(const std::string& key, const std::string& column, const std::string& value) {
        lines[Row(key)][Column(column)] = value;
        return *this;
    }
    // Later rows move up but keep their keys, so the table is left with a gap in its numbering.
    Sheet& Drop(const std::string& key) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(Row(key)));
        return *this;
    }
    // Appends the cells as given, without comparing their number with the header or the key with
    // existing ones, so a duplicate can be made on purpose.
    Sheet& Add(const std::vector<std::string>& cells) {
        lines.push_back(cells);
        return *this;
    }
    // The row is copied, not referenced, because Drop erases the element it came from. Keys and
    // contents stay the same; only the order of the rows changes, which is what the order checks
    // look at.
    Sheet& MoveToEnd(const std::string& key) {
        auto row = lines[Row(key)];
        Drop(key);
        return Add(row);
    }
    // Counts data rows only: 40 leaves 42 lines, and 0 leaves the two head lines alone. A number
    // above the rows present would append empty lines instead.
    Sheet& KeepRows(std::size_t n) {
        lines.resize(2 + n);
        return *this;
    }
};

// SetUp runs once for a test, not once for a case, so tests that loop repeat its three calls
// themselves.
class TableValidationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
};

// The baseline for the other tests: a message found after an edit can be put down to that edit
// only if the unedited tables give none. Each violation becomes a failure of its own, so its text
// is shown, and the error count also catches errors that were logged but not returned.
TEST_F(TableValidationTest, ShippedTablesPass) {
    RefDataMgr::Instance().InitBasic();
    const std::vector<std::string> violations = DataValidation::Check();
    for (const auto& v : violations) ADD_FAILURE() << v;
    EXPECT_EQ(Log::Count(engine::LogLevel::Error), 0u);
}

struct Broken {
    // Used both as the file name for Shipped and as the last part of the resource name.
    const char* table;
    std::function<void(Sheet&)> edit;
    const char* expected;  // a fragment of one violation
};

// One edit may cause several violations, so a case asks only that one of them contains the
// expected fragment. All violations returned are then compared with the log.
TEST_F(TableValidationTest, EachKindOfBrokenTableIsRejected) {
    // The row named is where the check notices the damage, which need not be the row edited. With
    // floorinfo row 205 gone, row 206 is the first out of step and is named, with level 6 where 5
    // was due. With row 520 gone nothing follows it to be out of step, so the message has a dash
    // for the row and names Ring and level 20.
    const Broken cases[] = {
        {"build", [](Sheet& s) { s.Drop("6"); }, "table build, row -, column BuildType: no row for Mine"},
        {"build",
         [](Sheet& s) {
             // The lower-case name is still read as Sword, so the row is reported as a second one
             // for that type and not as a load error.
             s.Add({"10", "sword", "20", "again"});
         },
         "table build, row 10, column BuildType: a second row for Sword"},
        {"build", [](Sheet& s) { s.Set("7", "MaxLevel", "3"); }, "table build, row 7, column MaxLevel: 3 for Minecar"},
        {"floor", [](Sheet& s) { s.Set("1", "FloorType", "Shield").Set("2", "FloorType", "Axe"); },
         "table floor, row 1, column FloorType: Shield; floor 1 of factory 1 must make Axe"},
        {"floor", [](Sheet& s) { s.Drop("4"); }, "table floor, row 4, column FloorId: factory 1 has no floor 4 (Ring)"},
        {"floor",
         [](Sheet& s) {
             // All five floors have to move. If one stayed with factory 1, that factory would
             // still have a floor and the message about having none would not fit.
             for (const char* k : {"0", "1", "2", "3", "4"}) s.Set(k, "FactoryId", "2");
         },
         "column FactoryId: no floors for factory 1"},
        {"floor", [](Sheet& s) { s.Set("3", "FloorType", "Spear"); }, "load error in floor: 字段名FloorType:填写错误"},
        {"floorlevel", [](Sheet& s) { s.Drop("22"); },
         "table floorlevel, row 22, column FloorLevel: missing; rows 0 to 24"},
        {"floorlevel", [](Sheet& s) { s.Set("1", "NeedCoin", "90"); },
         "table floorlevel, row 1, column NeedCoin: 90, must be 100"},
        {"floorlevel", [](Sheet& s) { s.Set("5", "NeedSpeed", "3.5"); },
         "table floorlevel, row 5, column NeedSpeed: 3.5, must be below"},
        {"floorlevel", [](Sheet& s) { s.Set("3", "GetCoin", "8"); },
         "table floorlevel, row 3, column GetCoin: 8, must be above"},
        {"floorlevel", [](Sheet& s) { s.Set("9", "NeedSpeed", "fast"); },
         "table floorlevel, row 9, column NeedSpeed: 0, must be above 0"},
        {"floorinfo", [](Sheet& s) { s.Set("100", "NeedCoin", "10"); },
         "table floorinfo, row 100, column NeedCoin: 10; the first floor must be free"},
        {"floorinfo", [](Sheet& s) { s.Drop("205"); },
         "table floorinfo, row 206, column FloorLevel: 6 where 5 comes next"},
        {"floorinfo", [](Sheet& s) { s.MoveToEnd("302"); },
         "table floorinfo, row 303, column FloorLevel: 3 where 2 comes next"},
        {"floorinfo", [](Sheet& s) { s.Drop("520"); },
         "table floorinfo, row -, column FloorLevel: Ring has no row for level 20"},
        {"build", [](Sheet& s) { s.MoveToEnd("1"); }, "table build, row 2, column BuildType: Axe in position 0"},
        {"floorinfo",
         [](Sheet& s) {
             // Carriage is a name the parser accepts, so the row loads and the check has to refuse
             // it. Spear, in an earlier case, is no known name and already fails while loading.
             s.Add({"900", "0", "Carriage", "1", "0", "1", "1", "1"});
         },
         "table floorinfo, row 900, column FloorType: Carriage is not a floor kind"},
        {"miner", [](Sheet& s) { s.Drop("13"); },
         "table miner, row 13, column MinerLevel: missing; the Mine reaches levels 1 to 20"},
        {"miner", [](Sheet& s) { s.Set("2", "TakeNum", "0"); }, "table miner, row 2, column TakeNum: 0"},
        {"melt", [](Sheet& s) { s.Set("4", "WaitTime", "0"); },
         "table melt, row 4, column WaitTime: 0, must be above 0"},
        {"horse", [](Sheet& s) { s.Drop("20"); },
         "table horse, row 20, column HorseLevel: missing; the Carriage reaches levels 1 to 20"},
        {"order", [](Sheet& s) { s.Set("103", "Level", "6"); }, "table order, row 103, column Level: 6"},
        {"order", [](Sheet& s) { s.MoveToEnd("105"); }, "table order, row 105, column OrderID: after 515"},
        {"order", [](Sheet& s) { s.Set("103", "NeedType", "Axe"); },
         "table order, row 103, column NeedType: Axe; orders 200 to 299"},
        {"order", [](Sheet& s) { s.Set("100", "Level", "3"); },
         "table order, row 100, column NeedType: Sword level 3 x1"},
        {"order", [](Sheet& s) { s.Drop("512").Drop("513"); },
         "table order, row 500, column Level: 2 Ring orders of level 5"},
        {"order", [](Sheet& s) { s.Set("201", "NeedNum", "0"); }, "table order, row 201, column NeedNum: 0"},
        {"order", [](Sheet& s) { s.Set("201", "GetCoin", "900000000"); },
         "table order, row 201, column GetCoin: 900000000"},
        {"units", [](Sheet& s) { s.Drop("5"); }, "table units, row 5, column UnitsID: missing"},
        {"units", [](Sheet& s) { s.KeepRows(40); }, "table units, row 40, column UnitsID: 40 rows; 103 are needed"},
        {"units", [](Sheet& s) { s.Set("9", "Part", "K"); }, "table units, row 9, column Part: \"K\" is used twice"},
        {"shop", [](Sheet& s) { s.KeepRows(0); }, "table shop, row -, column -: the table has no rows"},
        {"build",
         [](Sheet& s) {
             // Set finds its column through the header line, so it has to run before a name is
             // taken off that line.
             s.Set("2", "Desc", "");
             // Shortens the header only; the data rows keep their cells.
             s.lines[1].pop_back();
         },
         "load error in build: 表\"RefBuild\"：第3行第Desc列数据填写错误: "},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.expected);
        // Without the reset, the table edited by the case before would still replace the shipped
        // one, and its log lines would spoil the count of exactly one below.
        engine::ResetWorld();
        Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        Sheet sheet(Shipped(c.table));
        c.edit(sheet);
        // Only this table is replaced. The others come from the asset root, so checks that compare
        // tables see the damaged one against shipped data.
        engine::Resources::AddText(std::string("refdata/") + c.table, sheet.Text());
        RefDataMgr::Instance().InitBasic();
        const std::vector<std::string> violations = DataValidation::Check();
        bool found = false;
        for (const auto& v : violations) found = found || v.find(c.expected) != std::string::npos;
        // The lambda runs only when the expectation fails, and lists what was reported instead of
        // the expected fragment.
        EXPECT_TRUE(found) << [&] {
            std::string all;
            for (const auto& v : violations) all += "\n  " + v;
            return all.empty() ? std::string(" (no violation)") : all;
        }();
        // Every violation is in the log as an error, once: a load error as the parser logged it.
        for (const auto& v : violations) {
            // A load error is returned with a prefix that its log line lacks. For "load error in
            // floor: X" the first ": " is at index 19, so the text from index 21, X, is looked for
            // in the log.
            const std::string logged = v.rfind("load error in ", 0) == 0 ? v.substr(v.find(": ") + 2) : v;
            std::size_t times = 0;
            // Compares whole lines at error level. The expected 1 rules out both a violation that
            // was never logged and one logged twice.
            for (const auto& line : Log::Lines()) times += line.level == engine::LogLevel::Error && line.text == logged;
            EXPECT_EQ(times, 1u) << logged;
        }
    }
}

// A number cell that does not read as a number is read as 0 without a word, as the table format
// says; the start-up check names table, row, column and the text as written. Every column of every
// shipped table is tried: the number columns are named, the others are not.
TEST_F(TableValidationTest, EveryNumberCellThatIsNoNumberIsNamed) {
    // Every column not listed here counts as a number column. A new text column in any table has
    // to be added, or the test will demand a message that never comes.
    const std::vector<std::string> textColumns = {"Desc", "BuildType", "FloorType", "NeedType", "Part", "UnLockType"};
    for (const char* table :
         {"shop", "floor", "melt", "units", "order", "build", "floorlevel", "miner", "floorinfo", "horse"}) {
        const Sheet shipped(Shipped(table));
        for (const std::string& column : shipped.lines[1]) {
            SCOPED_TRACE(std::string(table) + " " + column);
            // The first data row stands for the whole column, so one cell is damaged per pass.
            const std::string key = shipped.lines[2][0];
            // A copy for each column, so the damage of one pass does not reach the next.
            Sheet sheet = shipped;
            // Begins with digits, so a reader that stopped at the first bad character and accepted
            // 12 would be caught.
            sheet.Set(key, column, "12abc");
            engine::ResetWorld();
            Log::SetEcho(false);
            engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
            engine::Resources::AddText(std::string("refdata/") + table, sheet.Text());
            RefDataMgr::Instance().InitBasic();
            const std::vector<std::string> violations = DataValidation::Check();
            const bool isNumber = std::find(textColumns.begin(), textColumns.end(), column) == textColumns.end();
            // A changed key cell names the row by what it now says.
            const std::string row = column == shipped.lines[1][0] ? "12abc" : key;
            // Stops at "is not a" so that it matches both endings, "whole number" and "number".
            const std::string named = "table " + std::string(table) + ", row " + row + ", column " + column +
                                      ": \"12abc\" is not a";
            bool found = false;
            for (const auto& v : violations) found = found || v.find(named) != std::string::npos;
            // Works both ways: a number column must be named, and a text column must not be.
            // Changing a text column may well cause other violations, which are ignored here.
            EXPECT_EQ(found, isNumber) << named;
        }
    }
}

// What a typo can leave in a number cell; each is named with the text as written (quoted and
// escaped), whether the column holds whole numbers or not.
TEST_F(TableValidationTest, BadNumberCellsAreQuotedAsWritten) {
    struct Bad {
        const char* column;  // of the floorlevel table: NeedCoin holds whole numbers, NeedSpeed not
        std::string cell;
        std::string named;
    };
    // Some cells are well formed but too large: 99999999999 does not fit the whole-number column,
    // and 1e40 is above the largest float, about 3.4e38. In the last case the hex escape ends at
    // the bracket, so the cell starts with one control character, which the message must show as
    // the four visible characters \x1B.
    const Bad cases[] = {
        {"NeedCoin", "abc", "column NeedCoin: \"abc\" is not a whole number"},
        {"NeedCoin", "12abc", "column NeedCoin: \"12abc\" is not a whole number"},
        {"NeedCoin", "1.5", "column NeedCoin: \"1.5\" is not a whole number"},
        {"NeedCoin", "99999999999", "column NeedCoin: \"99999999999\" is not a whole number"},
        {"NeedCoin", "1,000", "column NeedCoin: \"1,000\" is not a whole number"},
        {"NeedSpeed", "3.5s", "column NeedSpeed: \"3.5s\" is not a number"},
        {"NeedSpeed", "1e40", "column NeedSpeed: \"1e40\" is not a number"},
        {"NeedSpeed", "NaN", "column NeedSpeed: \"NaN\" is not a number"},
        {"NeedSpeed", "\x1b[31m2", "column NeedSpeed: \"\\x1B[31m2\" is not a number"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.named);
        engine::ResetWorld();
        Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        Sheet sheet(Shipped("floorlevel"));
        sheet.Set("7", c.column, c.cell);
        engine::Resources::AddText("refdata/floorlevel", sheet.Text());
        RefDataMgr::Instance().InitBasic();
        const std::vector<std::string> violations = DataValidation::Check();
        bool found = false;
        for (const auto& v : violations)
            found = found || v.find("table floorlevel, row 7, " + c.named) != std::string::npos;
        EXPECT_TRUE(found);
        // The returned text and the log are checked separately, since a violation could be
        // returned without being logged.
        EXPECT_TRUE(Log::Contains(engine::LogLevel::Error, "table floorlevel, row 7, " + c.named));
    }
}

// Line ends of any kind: a table saved with carriage returns only is read like any other.
TEST_F(TableValidationTest, ShippedTablesWithOtherLineEndsPass) {
    // All ten tables are converted before the single load, so each parser path meets the other
    // line ends in the same run.
    for (const char* ends : {"\r\n", "\r"}) {
        engine::ResetWorld();
        Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        for (const char* table :
             {"shop", "floor", "melt", "units", "order", "build", "floorlevel", "miner", "floorinfo", "horse"}) {
            std::string text = Shipped(table);
            std::string converted;
            // Replaces each line feed and copies every other byte as it is, which relies on the
            // text holding plain line feeds to begin with.
            for (char ch : text) converted += ch == '\n' ? std::string(ends) : std::string(1, ch);
            engine::Resources::AddText(std::string("refdata/") + table, converted);
        }
        RefDataMgr::Instance().InitBasic();
        for (const auto& v : DataValidation::Check()) ADD_FAILURE() << v;
    }
}

}  // namespace
