/*
 * Feeds small tab-separated texts through the table parser and the typed row loader and checks the
 * rows and the log. Text first becomes a table of named cells keyed by the first cell's text;
 * LoadByTable then turns each row into a RefProbe keyed by an integer. The tests separate faults
 * caught in the first stage, such as one-cell lines and duplicate keys, from those of the second,
 * such as bad numbers and unknown enumeration names. Line numbers in the messages count from 1
 * after empty lines are removed. Each fixture test begins with a reset world, since errors and
 * static caches outlive a single load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "framework/D2TableMgr.h"
#include "framework/RefBase.h"

using engine::Log;
using engine::LogLevel;

// A row class with one field of every reader type; its table's log name is "probe".
class RefProbe : public RefBase {
public:
    // The defaults differ from what a bad cell yields (0, false, an empty string, Sword), so a
    // field that was never assigned cannot pass for one that was read as zero.
    int32_t id = -1;
    BuildType kind = BuildType::Carriage;
    int32_t maxLevel = -1;
    float rate = -1;
    bool flag = true;
    std::string desc = "unset";

    // One test loads into this static map to check the world reset; the others use local maps.
    static engine::OrderedMap<int32_t, std::shared_ptr<RefProbe>> cacheMap;

    std::string GetFirstKeyName() const override { return "BuildID"; }
    void LoadByLine(const TableRow& row, int32_t lineNumber) override {
        // Must run first: the getters below take just a column name, so the base class has to hold
        // the row before they are called.
        RefBase::LoadByLine(row, lineNumber);
        id = GetInt("BuildID");
        // If this column is absent the whole row is dropped, whereas a missing integer, float or
        // bool column reads as zero or false and the row survives.
        kind = GetEnum<BuildType>("BuildType");
        maxLevel = GetInt("MaxLevel");
        rate = GetFloat("Rate");
        flag = GetBool("Flag");
        desc = GetString("Desc");
    }
};
engine::OrderedMap<int32_t, std::shared_ptr<RefProbe>> RefProbe::cacheMap;

namespace {

using ProbeMap = engine::OrderedMap<int32_t, std::shared_ptr<RefProbe>>;

// The order of names here fixes which cell of a test body goes to which field.
const char* kFields = "BuildID\tBuildType\tMaxLevel\tRate\tFlag\tDesc\n";

std::string ReadFixture(const std::string& name) {
    // Binary mode keeps the line ends as they are stored, which the Windows line end test depends
    // on.
    std::ifstream in(std::string(FORGEWORKS_FIXTURES) + "/tables/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TableParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
    }
    static ProbeMap Load(const std::string& body) {
        ProbeMap map;
        D2TableMgr::LoadByTable(map,
                                D2TableMgr::LoadTableByText("probe", std::string("line one\n") + kFields + body, 2, 3));
        return map;
    }
};

// Windows line ends, and carriage returns alone (as old Mac files have them), read like line feeds.
TEST_F(TableParserTest, WindowsAndCarriageReturnLineEndsParseLikeLineFeeds) {
    const std::string lfText = ReadFixture("build_lf.txt");
    std::string crText = lfText;
    std::replace(crText.begin(), crText.end(), '\n', '\r');
    TableInfo lf = D2TableMgr::LoadTableByText("build", lfText, 2, 3);
    ASSERT_EQ(lf.size(), 3u);
    for (const std::string& text : {ReadFixture("build_crlf.txt"), crText}) {
        TableInfo other = D2TableMgr::LoadTableByText("build", text, 2, 3);
        ASSERT_EQ(other.size(), 3u);
        // Rows are compared by position, so a change in row order fails as well as a change in
        // content.
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(other.At(i).first, lf.At(i).first);
            for (const char* field : {"BuildID", "BuildType", "MaxLevel", "Desc"})
                EXPECT_EQ(*other.At(i).second.Find(field), *lf.At(i).second.Find(field)) << field;
        }
        // The last column is where a carriage return would stay behind if lines were split at line
        // feeds alone.
        EXPECT_EQ(*other.At(2).second.Find("Desc"), "Forges rings");  // no carriage return left in the last cell
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Empty lines vanish before numbering; a line of spaces is skipped but keeps its number.
TEST_F(TableParserTest, BlankLinesDoNotCountButLinesOfSpacesDo) {
    D2TableMgr::LoadTableByText("t", "about\nA\tB\n1\tx\n\n\nlonely\n", 2, 3);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "这是一个空行,表:t , 行:4"));
    Log::Clear();
    // Here the line of spaces holds number 4, which pushes "lonely" to 5.
    TableInfo info = D2TableMgr::LoadTableByText("t", "about\nA\tB\n1\tx\n   \nlonely\n2\ty\n", 2, 3);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "这是一个空行,表:t , 行:5"));
    ASSERT_EQ(info.size(), 2u);  // the one-cell line is skipped, the next row is kept
    EXPECT_EQ(info.At(1).first, "2");
}

TEST_F(TableParserTest, OneCellLineIsAnErrorOnlyWhenTheTableHasMoreFields) {
    // With one field, a single cell is a complete row, so both names load without an error.
    TableInfo single = D2TableMgr::LoadTableByText("names", "about\nName\nalpha\nbeta\n", 2, 3);
    EXPECT_EQ(single.size(), 2u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(TableParserTest, RowsAreBuiltByFieldPosition) {
    TableInfo info = D2TableMgr::LoadTableByText("t", "about\n A \tB\tA\n k1 \t b1 \t a2 \textra\nk2\n", 2, 3);
    // Field names are trimmed; a repeated field name takes the later column's cell; extra cells are
    // ignored; the key keeps its spaces; a short line fills with "".
    ASSERT_TRUE(info.Contains(" k1 "));
    const TableRow& row = *info.Find(" k1 ");
    // Three columns but two distinct names. A first receives the k1 cell and then the third
    // column's, so it ends as "a2", trimmed although the row key is not.
    EXPECT_EQ(row.size(), 2u);
    EXPECT_EQ(*row.Find("A"), "a2");
    EXPECT_EQ(*row.Find("B"), "b1");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "这是一个空行,表:t , 行:4"));
}

TEST_F(TableParserTest, DuplicateFirstCellKeepsTheEarlierRow) {
    TableInfo info = D2TableMgr::LoadTableByText("dup", "about\nK\tV\n7\tfirst\n7\tsecond\n", 2, 3);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(*info.Find("7")->Find("V"), "first");
    EXPECT_TRUE(Log::Contains(LogLevel::Error,
                              "An item with the same key has already been added. Key: 7, name:dup, key:7, line:4"));
}

// "7" and "07" are different texts but the same integer key: the later row wins, in place.
TEST_F(TableParserTest, SevenAndZeroSevenMeetAtTheIntegerStage) {
    ProbeMap map = Load("5\tSword\t1\t0\tTrue\tfive\n7\tAxe\t1\t0\tTrue\tseven\n07\tRing\t3\t0\tTrue\tzero seven\n");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.At(1).first, 7);
    EXPECT_EQ(map.At(1).second->desc, "zero seven");
    EXPECT_EQ(map.At(1).second->line, 5);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    // The count is of map entries after the merge, so three rows report 2.
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "LoadTable:<probe> end !!! cnt:2"));
}

TEST_F(TableParserTest, CellsThatAreNotNumbersReadAsZeroSilently) {
    ProbeMap map =
        Load("1\tsword\t12abc\t\tTRUE\tx\n2\tShield\t\tnot a number\tyes\t\nx9\tRing\t 42 \t1,000.5\tfalse\ty\n");
    ASSERT_EQ(map.size(), 3u);
    const RefProbe& a = *map.At(0).second;
    EXPECT_EQ(a.kind, BuildType::Sword);  // enumeration names ignore case
    // "12abc" gives 0 and not 12: a cell with trailing letters is rejected as a whole.
    EXPECT_EQ(a.maxLevel, 0);
    EXPECT_EQ(a.rate, 0.0f);
    // "TRUE" counts as true whatever its case, while "yes" in the next row reads as false.
    EXPECT_TRUE(a.flag);
    const RefProbe& b = *map.At(1).second;
    EXPECT_EQ(b.maxLevel, 0);
    EXPECT_EQ(b.rate, 0.0f);
    EXPECT_FALSE(b.flag);
    EXPECT_EQ(b.desc, "");
    // A letter in an integer key stores the row under 0.
    EXPECT_EQ(map.At(2).first, 0);
    EXPECT_EQ(map.At(2).second->maxLevel, 42);
    EXPECT_FLOAT_EQ(map.At(2).second->rate, 1000.5f);  // the culture's group separator
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    // Not a word in the log, but each cell is noted for the start-up check (empty cells are 0).
    std::vector<std::string> noted;
    for (const auto& u : D2TableMgr::UnreadNumbers())
        noted.push_back(u.table + " " + u.row + " " + u.column + " " + u.text + (u.whole ? " whole" : ""));
    // The row is named by its original key text, so "x9" appears although it is stored under 0.
    // "whole" marks integer columns. " 42 " and "1,000.5" were read successfully, and empty cells
    // are not noted.
    EXPECT_EQ(noted, (std::vector<std::string>{"probe 1 MaxLevel 12abc whole", "probe 2 Rate not a number",
                                               "probe x9 BuildID x9 whole"}));
}

TEST_F(TableParserTest, UnknownEnumerationNameGivesTheZeroValue) {
    ProbeMap map = Load("1\tSpear\t3\t1.5\tTrue\tx\n");
    ASSERT_EQ(map.size(), 1u);
    // Sword is the zero value. The field began as Carriage, so the fallback was really assigned,
    // and the rest of the row is still read.
    EXPECT_EQ(map.At(0).second->kind, BuildType::Sword);
    EXPECT_EQ(map.At(0).second->maxLevel, 3);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "字段名BuildType:填写错误 BuildType枚举不存在Spear这个值, 将返回一个默认值"));
}

TEST_F(TableParserTest, MissingColumnLogsTheCellErrorAndReadsZero) {
    ProbeMap map;
    D2TableMgr::LoadByTable(
        map, D2TableMgr::LoadTableByText("probe", "about\nBuildID\tBuildType\tDesc\n\n4\tAxe\tfour\n", 2, 3));
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.At(0).second->maxLevel, 0);
    EXPECT_EQ(map.At(0).second->rate, 0.0f);
    EXPECT_FALSE(map.At(0).second->flag);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "表\"RefProbe\"：第3行第MaxLevel列数据填写错误: "));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "表\"RefProbe\"：第3行第Flag列数据填写错误: "));
}

TEST_F(TableParserTest, MissingEnumerationColumnDropsTheRow) {
    ProbeMap map;
    D2TableMgr::LoadByTable(
        map, D2TableMgr::LoadTableByText(
                 "probe", "about\nBuildID\tMaxLevel\tRate\tFlag\tDesc\n1\t2\t0\tTrue\tx\n2\t3\t0\tTrue\ty\n", 2, 3));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "表\"RefProbe\"：第3行第BuildType列数据填写错误: "));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "probe表第3行解析错误 字段填写错误或是枚举不存在或是存在空行"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "probe表第4行解析错误 字段填写错误或是枚举不存在或是存在空行"));
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "LoadTable:<probe> end !!! cnt:0"));
    // The row data shared through RefBase must be cleared even when loading a row fails, or it
    // would linger into the next load.
    EXPECT_TRUE(RefBase::lineValue.empty());
}

TEST_F(TableParserTest, MissingFieldLineStopsTheParse) {
    // A field line of just spaces and a tab yields no field names, so the rows below it cannot be
    // mapped. The single error shows that they were not even tried.
    TableInfo info = D2TableMgr::LoadTableByText("nofields", "about\n \t \n1\tx\n2\ty\n", 2, 3);
    EXPECT_TRUE(info.empty());
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "ParseTable fieldCnt null(fieldLine: 2), name: nofields"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    // A null asset gives an empty table instead of a crash.
    EXPECT_TRUE(D2TableMgr::LoadTable(nullptr, 2, 3).empty());
}

// The parser's errors are kept for the start-up check, per world.
TEST_F(TableParserTest, ErrorsAreKeptUntilTheWorldIsReset) {
    Load("1\tSpear\t3\t1.5\tTrue\tx\n");
    ASSERT_EQ(D2TableMgr::Errors().size(), 1u);
    // rfind with position 0 returns 0 only when the text starts with the prefix, here the table
    // name and then the message.
    EXPECT_EQ(D2TableMgr::Errors()[0].rfind("probe: 字段名BuildType", 0), 0u) << D2TableMgr::Errors()[0];
    engine::ResetWorld();
    EXPECT_TRUE(D2TableMgr::Errors().empty());
}

TEST_F(TableParserTest, StaticCacheIsEmptiedByAWorldReset) {
    // The row has two of the six cells; the rest are filled with empty text, which is enough for
    // one cached entry.
    D2TableMgr::LoadByTable(RefProbe::cacheMap,
                            D2TableMgr::LoadTableByText("probe", std::string("a\n") + kFields + "1\tAxe\n", 2, 3));
    ASSERT_EQ(RefProbe::cacheMap.size(), 1u);
    engine::ResetWorld();
    EXPECT_TRUE(RefProbe::cacheMap.empty());
}

TEST(TableNames, LogNameDropsThreeLettersAndLowerCases) {
    // "RefProbe" loses "Ref" and becomes "probe", the name used in the loader's messages. No world
    // is needed, so this is a plain TEST.
    EXPECT_EQ(D2TableMgr::LogName<RefProbe>(), "probe");
    EXPECT_EQ(D2TableMgr::ShortName(typeid(RefProbe)), "RefProbe");
}

}  // namespace
