/*
 * Feeds the row classes one-row tables built in memory and checks that the values reach their
 * fields, then checks key names, absent keys and the shipped tables. A test hands column names and
 * a row to One, which passes them through D2TableMgr's text loader into the class's static
 * cacheMap and returns the stored row. The caches and the log are shared between tests, so what
 * one test leaves behind can matter to the next. The last test needs no fixture: it runs the
 * Python generator in a shell.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "data/RefBuild.h"
#include "data/RefFloor.h"
#include "data/RefFloorInfo.h"
#include "data/RefFloorLevel.h"
#include "data/RefHorse.h"
#include "data/RefMelt.h"
#include "data/RefMiner.h"
#include "data/RefOrder.h"
#include "data/RefShop.h"
#include "data/RefUnits.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "framework/D2TableMgr.h"

using engine::Log;
using engine::LogLevel;

namespace {

class RowsTest : public ::testing::Test {
protected:
    // The tests compare error counts with fixed numbers, 0 and 1, so an error left in the log by
    // an earlier test would fail them.
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
    }
    // Loads `fields` and `row` (tab-separated) as the only row of T's table.
    template <class T>
    static const T& One(const std::string& fields, const std::string& row) {
        // The map is static and RefUnits is loaded by two tests, so an old row could otherwise
        // spoil the size check. A reference from an earlier call for the same T must not be used
        // after this.
        T::cacheMap.Clear();
        // The text has three lines: a description, the column names and the row. The 2 and 3 match
        // the lines of the names and of the first row, counted from 1.
        D2TableMgr::LoadByTable(T::cacheMap,
                                D2TableMgr::LoadTableByText("t", "about\n" + fields + "\n" + row + "\n", 2, 3));
        EXPECT_EQ(T::cacheMap.size(), 1u);
        return *T::cacheMap.At(0).second;
    }
};

// Each row class reads its columns by name, whatever their order in the file.
TEST_F(RowsTest, EveryColumnLandsInItsField) {
    // The key column comes last here, so a reader that went by position would put 20 into buildID.
    const auto& build = One<RefBuild>("MaxLevel\tDesc\tBuildType\tBuildID", "20\tDigs ore\tmine\t6");
    EXPECT_EQ(build.buildID, 6);
    EXPECT_EQ(build.buildType, BuildType::Mine);
    EXPECT_EQ(build.maxLevel, 20);
    EXPECT_EQ(build.desc, "Digs ore");
    // The map files the row under its BuildID, 6, while At(0) asks for the first entry.
    EXPECT_EQ(RefBuild::cacheMap.At(0).first, 6);

    const auto& floor = One<RefFloor>("FloorId\tFactoryId\tFloorType\tUnLockTime", "3\t1\tDagger\t9");
    EXPECT_EQ(floor.FloorId, 3);
    EXPECT_EQ(floor.FactoryId, 1);
    EXPECT_EQ(floor.floorType, FloorType::Dagger);
    EXPECT_EQ(floor.UnlockTime, 9);

    const auto& level = One<RefFloorLevel>("FloorLevel\tFactoryType\tUnLockTime\tGetCoin\tNeedCoin\tNeedSpeed",
                                           "7\t2\t3\t24\t2870\t2.9");
    EXPECT_EQ(level.FloorLevel, 7);
    EXPECT_EQ(level.FactoryType, 2);
    EXPECT_EQ(level.unLockTime, 3);
    EXPECT_EQ(level.GetCoin, 24);
    EXPECT_EQ(level.NeedCoin, 2870);
    // 2.9 has no exact binary form, so the comparison allows a few units in the last place.
    EXPECT_FLOAT_EQ(level.NeedSpeed, 2.9f);

    // The "FloorType" column of floorinfo is read as a building kind.
    const auto& info =
        One<RefFloorInfo>("InfoID\tFloorLevel\tFloorType\tFactoryType\tUnLockTime\tGetCoin\tNeedCoin\tNeedSpeed",
                          "905\t5\tCarriage\t1\t2\t3\t1520\t3.03");
    EXPECT_EQ(info.InfoID, 905);
    EXPECT_EQ(info.FloorLevel, 5);
    EXPECT_EQ(info.buildType, BuildType::Carriage);
    EXPECT_EQ(info.FactoryType, 1);
    EXPECT_EQ(info.unLockTime, 2);
    EXPECT_EQ(info.GetCoin, 3);
    EXPECT_EQ(info.NeedCoin, 1520);
    EXPECT_FLOAT_EQ(info.NeedSpeed, 3.03f);

    const auto& miner = One<RefMiner>("MinerLevel\tNeedTime\tTakeNum", "4\t2.76\t5");
    EXPECT_EQ(miner.minerLevel, 4);
    EXPECT_FLOAT_EQ(miner.needTime, 2.76f);
    EXPECT_EQ(miner.takeNum, 5);

    const auto& melt = One<RefMelt>("MeltLevel\tWaitTime", "2\t1.35");
    EXPECT_EQ(melt.meltLevel, 2);
    EXPECT_FLOAT_EQ(melt.waitTime, 1.35f);

    const auto& horse = One<RefHorse>("HorseLevel\tTakeNum\tWaitTime", "3\t19\t5");
    EXPECT_EQ(horse.level, 3);
    EXPECT_EQ(horse.takeNum, 19);
    EXPECT_EQ(horse.waitTime, 5);

    const auto& order =
        One<RefOrder>("OrderID\tNeedType\tLevel\tNeedNum\tGetEXP\tGetCoin", "105\tsword\t3\t7\t20\t350");
    EXPECT_EQ(order.orderID, 105);
    // The kind is in lower case here but was "Dagger" in the floor row: both ways of writing must
    // reach the enum.
    EXPECT_EQ(order.needType, FloorType::Sword);
    EXPECT_EQ(order.level, 3);
    EXPECT_EQ(order.needNum, 7);
    EXPECT_EQ(order.GetEXP, 20);
    EXPECT_EQ(order.GetCoin, 350);

    const auto& unit = One<RefUnits>("UnitsID\tPart", "0\tK");
    EXPECT_EQ(unit.UnitsID, 0);
    EXPECT_EQ(unit.Part, "K");

    const auto& shop = One<RefShop>("ItemId\tUnLockType\tParam\tDesc", "2\tgold\t50\tSteel anvil");
    EXPECT_EQ(shop.ItemId, 2);
    EXPECT_EQ(shop.UnLockType, UnLockType::Gold);
    EXPECT_EQ(shop.Param, 50);
    EXPECT_EQ(shop.Desc, "Steel anvil");

    // One check covers all ten loads above.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(RowsTest, KeyColumns) {
    EXPECT_EQ(RefBuild().GetFirstKeyName(), "BuildID");
    EXPECT_EQ(RefFloor().GetFirstKeyName(), "FloorId");
    EXPECT_EQ(RefFloorLevel().GetFirstKeyName(), "FloorLevel");
    EXPECT_EQ(RefFloorInfo().GetFirstKeyName(), "InfoID");
    EXPECT_EQ(RefMiner().GetFirstKeyName(), "MinerLevel");
    EXPECT_EQ(RefMelt().GetFirstKeyName(), "MeltLevel");
    EXPECT_EQ(RefHorse().GetFirstKeyName(), "HorseLevel");
    EXPECT_EQ(RefOrder().GetFirstKeyName(), "OrderID");
    EXPECT_EQ(RefUnits().GetFirstKeyName(), "UnitsID");
    EXPECT_EQ(RefShop().GetFirstKeyName(), "ItemId");
    // The log name is the class name in lower case without its Ref prefix.
    EXPECT_EQ(D2TableMgr::LogName<RefFloorLevel>(), "floorlevel");
    EXPECT_EQ(D2TableMgr::LogName<RefFloorInfo>(), "floorinfo");
}

TEST_F(RowsTest, UnitsGetRefReportsAnAbsentKey) {
    One<RefUnits>("UnitsID\tPart", "0\tK");
    // Zero is an ordinary key and must not be taken for an absent one.
    ASSERT_NE(RefUnits::GetRef(0), nullptr);
    EXPECT_EQ(RefUnits::GetRef(3), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "error RefUnits key:3"));
    // The other row classes answer nothing without a message.
    EXPECT_EQ(RefHorse::GetRef(1), nullptr);
    // Still the single error of the RefUnits lookup, so the RefHorse miss logged nothing.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

// The shipped tables are the generator's output, byte for byte.
TEST(ShippedTables, MatchTheGenerator) {
    // The shell returns a nonzero status when it cannot find python3, and the test is then skipped
    // instead of failed.
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string command = std::string("python3 \"") + FORGEWORKS_SOURCE_ASSETS + "/../tools/refdata.py\" --check";
    EXPECT_EQ(std::system(command.c_str()), 0) << "run python3 tools/refdata.py and commit the tables";
}

}  // namespace
