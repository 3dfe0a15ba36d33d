/*
 * Checks how the factory model is built from the tables and the save, how floors rise in level and
 * how they earn. A test puts its saved values or replacement tables in place, calls Start(), then
 * sends upgrade messages and compares the floors with the table rows, the save and the log. That
 * order matters, because the managers read the save and the tables while they initialise. The
 * state lives in singletons shared by the tests, so the fixture resets the world before each one.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "data/RefBuild.h"
#include "data/RefDataMgr.h"
#include "data/RefFloor.h"
#include "data/RefFloorInfo.h"
#include "data/RefFloorLevel.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"

using engine::Log;
using engine::LogLevel;

namespace {

// The position in this list serves as floor id, FloorType and BuildType at once, and the name
// completes the save key: 1 is "Axe", saved as "Floor_Axe". The order therefore has to match both
// enums and the shipped floor table.
const char* kKinds[] = {"Sword", "Axe", "Shield", "Dagger", "Ring"};

// Registers itself on construction, so a test creates it after Start() and before the actions
// whose messages it counts.
struct Listener {
    int unlocks = 0;
    std::vector<std::pair<int, int>> earned;
    void OnUnlock(const MsgArgs&) { ++unlocks; }
    void OnEarn(const MsgArgs& args) {
        // any_cast throws unless the argument holds exactly an int, so a changed argument type
        // fails the test. The pair is the floor id and the earned coins in whole numbers.
        earned.emplace_back(std::any_cast<int>(args.at(0)), std::any_cast<int>(args.at(1)));
    }
    Listener() {
        Send::RegisterMsg(SendType::OnFloorUnlock, {this, &Listener::OnUnlock});
        Send::RegisterMsg(SendType::FloorEarnCoin, {this, &Listener::OnEarn});
    }
};

// Needs the tables loaded by Start() and a level that has a row, since the result is dereferenced
// unchecked.
const RefFloorLevel& Level(int level) {
    return *RefFloorLevel::GetRef(level);
}

// The price row of a floor kind at a level, found the way the buy sign finds it.
int32_t Price(BuildType kind, int level) {
    // The rows are keyed by id, so kind and level are found by a scan, and the first match counts.
    for (const auto& [id, row] : RefFloorInfo::cacheMap)
        if (row->buildType == kind && row->FloorLevel == level) return row->NeedCoin;
    // Records the failure without ending the test; the -1 then makes the caller's comparison fail
    // too.
    ADD_FAILURE() << "no price row";
    return -1;
}

class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
        // The root has to be set before Start() loads the tables. A test that replaces a table
        // does so between the two.
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
    // The start-up order of the model: tables, currency, factories.
    static FactoryMgr& Start() {
        // The tables come first because the factories are built from their rows.
        RefDataMgr::Instance().InitBasic();
        CurrencyMgr::Instance().Init();
        FactoryMgr::Instance().Init();
        return FactoryMgr::Instance();
    }
    // Takes the message route and involves no coins: floors rise here with an empty purse, and the
    // balance is not reduced.
    static void Upgrade(int floor) { Send::SendMsg(SendType::OnFloorUpgrade, {floor}); }
};

TEST_F(FactoryTest, FirstRunHasFiveLockedFloorsAndWritesTheirKeys) {
    FactoryMgr& factories = Start();
    EXPECT_EQ(LocalSave::GetInt("CurrentFactoryID", -1), 1);
    FactoryInfo* factory = factories.GetCurrentFactoryInfo();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->FloorDic().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const FloorInfo& floor = *factory->FloorDic().At(static_cast<std::size_t>(i)).second;
        EXPECT_EQ(factory->FloorDic().At(static_cast<std::size_t>(i)).first, i);
        EXPECT_EQ(floor.floorType(), static_cast<FloorType>(i));
        EXPECT_EQ(floor.level(), 0);
        EXPECT_EQ(floor.State(), FloorState::Lock);
        EXPECT_EQ(floor.GetFloorIndex(), i);
        EXPECT_TRUE(LocalSave::HasKey(std::string("Floor_") + kKinds[i]));
        // The fallback of -1 tells a stored 0 from a key that was never written.
        EXPECT_EQ(LocalSave::GetInt(std::string("Floor_") + kKinds[i], -1), 0);
        // The row of the current level holds the price of the next step, so at level 0 it is the
        // price of unlocking.
        EXPECT_EQ(floor.GetNeedCoin(), Price(static_cast<BuildType>(i), 0));
    }
    EXPECT_EQ(factory->FloorDic().At(0).second->GetNeedCoin(), 0);  // the first floor is free
    EXPECT_FALSE(factory->IsUnlock());
    EXPECT_EQ(factories.GetBuildMaxLevel(BuildType::Minecar), 20);
    EXPECT_EQ(factories.GetFloorCoin(5), Level(5).GetCoin);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(FactoryTest, BuyingAFloorUnlocksItOnceAndEachLevelFollowsTheTables) {
    FactoryMgr& factories = Start();
    Listener listener;
    // The reference is taken once, as upgrades change the floor in place.
    FloorInfo& sword = *factories.GetCurrentFactoryInfo()->GetFloorInfoFromID(0);
    for (int level = 1; level <= 4; ++level) {
        Upgrade(0);
        EXPECT_EQ(sword.level(), level);
        EXPECT_EQ(LocalSave::GetInt("Floor_Sword", -1), level);
        EXPECT_EQ(sword.State(), FloorState::Unlock);
        EXPECT_EQ(sword.gain, static_cast<double>(Level(level).GetCoin));
        EXPECT_EQ(sword.needTime, Level(level).NeedSpeed);
        EXPECT_EQ(sword.GetNeedCoin(), Price(BuildType::Sword, level));
        EXPECT_EQ(factories.GetFloorLevelFromID(0), level);
    }
    // Four upgrades post one unlock: only the step from 0 to 1 opens the floor.
    EXPECT_EQ(listener.unlocks, 1);
    // One open floor is enough for the factory, as the other four are still at level 0.
    EXPECT_TRUE(factories.GetCurrentFactoryInfo()->IsUnlock());
    // A number that is not a floor of the factory changes nothing.
    Upgrade(-1);
    Upgrade(9);
    EXPECT_EQ(listener.unlocks, 1);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(factories.GetFloorLevelFromID(i), 0);
}

TEST_F(FactoryTest, RestoredFloorStartsAtItsLevel) {
    // Stored before Start(), so the floor takes its state, time and gain from level 3 without any
    // upgrade message.
    LocalSave::SetInt("Floor_Axe", 3);
    FactoryMgr& factories = Start();
    const FloorInfo& axe = *factories.GetCurrentFactoryInfo()->GetFloorInfoFromID(1);
    EXPECT_EQ(axe.level(), 3);
    EXPECT_EQ(axe.State(), FloorState::Unlock);
    EXPECT_EQ(axe.needTime, Level(3).NeedSpeed);
    EXPECT_EQ(axe.gain, static_cast<double>(Level(3).GetCoin));
    EXPECT_EQ(axe.GetNeedCoin(), Price(BuildType::Axe, 3));
}

// A saved floor level outside 0 to the kind's highest level (a save edited by hand or damaged) is
// logged with its key and value and brought into range: the floor works at that level, and `state`
// and the save say so too.
TEST_F(FactoryTest, SavedLevelsOutsideTheBuildTableAreBroughtIntoRange) {
    struct Case {
        const char* kind;
        int32_t saved, used;
        const char* logged;
    };
    // The lowest int32 is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus applies.
    const Case cases[] = {
        {"Axe", 21, 20, "The saved \"Floor_Axe\" is 21, outside 0 to 20; 20 is used"},
        {"Sword", 2147483647, 20, "The saved \"Floor_Sword\" is 2147483647, outside 0 to 20; 20 is used"},
        {"Shield", -3, 0, "The saved \"Floor_Shield\" is -3, outside 0 to 20; 0 is used"},
        {"Ring", -2147483647 - 1, 0, "The saved \"Floor_Ring\" is -2147483648, outside 0 to 20; 0 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        // Each case needs its own reset, so that the managers start again with just this one key
        // out of range.
        SetUp();
        LocalSave::SetInt(std::string("Floor_") + c.kind, c.saved);
        FactoryMgr& factories = Start();
        // The search ends only on a match, so a kind used in the cases has to be listed in kKinds.
        int id = 0;
        while (std::string(kKinds[id]) != c.kind) ++id;
        FloorInfo& floor = *factories.GetCurrentFactoryInfo()->GetFloorInfoFromID(id);
        EXPECT_EQ(floor.level(), c.used);
        EXPECT_EQ(LocalSave::GetInt(std::string("Floor_") + c.kind, -1), c.used);
        EXPECT_EQ(floor.State(), c.used > 0 ? FloorState::Unlock : FloorState::Lock);
        EXPECT_EQ(floor.needTime, Level(c.used).NeedSpeed);
        EXPECT_EQ(floor.gain, static_cast<double>(Level(c.used).GetCoin));
        EXPECT_EQ(floor.GetNeedCoin(), Price(static_cast<BuildType>(id), c.used));
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, c.logged));
        EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    }
    // A locked floor brought back to 0 can be bought again.
    Upgrade(4);
    // Runs in the world left by the last case, which therefore has to be Ring, floor 4, held at 0.
    EXPECT_EQ(FactoryMgr::Instance().GetFloorLevelFromID(4), 1);
}

// A saved factory number the floor table does not list plays the nearest factory it does.
TEST_F(FactoryTest, UnknownCurrentFactoryPlaysTheNearestOne) {
    LocalSave::SetInt("CurrentFactoryID", 7);
    FactoryMgr& factories = Start();
    ASSERT_NE(factories.GetCurrentFactoryInfo(), nullptr);
    EXPECT_EQ(factories.currentFactoryID(), 1);
    EXPECT_EQ(LocalSave::GetInt("CurrentFactoryID", -1), 1);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "The saved \"CurrentFactoryID\" is 7, outside 1 to 1; 1 is used"));
}

// Without floors in the table there is no factory to play: the model answers 0 and says why.
TEST_F(FactoryTest, WithoutFloorsThereIsNoFactory) {
    // Replaces the floor table with its heading lines and no rows; the other tables still load
    // from the assets.
    engine::Resources::AddText("refdata/floor", "floors\nFloorId\tFactoryId\tFloorType\tUnLockTime\n");
    FactoryMgr& factories = Start();
    EXPECT_EQ(factories.GetCurrentFactoryInfo(), nullptr);
    // The factory number is still saved as 1, although no such factory exists.
    EXPECT_EQ(LocalSave::GetInt("CurrentFactoryID", -1), 1);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "no floors of the current factory 1"));
    Upgrade(0);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "floor 0 cannot be upgraded, there is no factory 1"));
    EXPECT_EQ(factories.GetFloorLevelFromID(0), 0);
    EXPECT_EQ(factories.GetBuildMaxLevel(BuildType::Mine), 0);
    EXPECT_EQ(factories.GetFloorCoin(1), 0);
}

TEST_F(FactoryTest, FactoriesFollowTheFloorTableOrder) {
    // Factories appear in the order of their first row: floor 5 puts factory 2 ahead of factory 1.
    // Its floors are then 5 and 6, and floor 6 has index 1, its position within the factory rather
    // than its id.
    engine::Resources::AddText("refdata/floor",
                               "floors\nFloorId\tFactoryId\tFloorType\tUnLockTime\n"
                               "5\t2\tSword\t0\n0\t1\tSword\t0\n6\t2\tAxe\t0\n1\t1\tAxe\t0\n");
    FactoryMgr& factories = Start();
    ASSERT_EQ(factories.factoryDic.size(), 2u);
    EXPECT_EQ(factories.factoryDic.At(0).first, 2);
    EXPECT_EQ(factories.factoryDic.At(1).first, 1);
    const FactoryInfo& second = *factories.factoryDic.At(0).second;
    EXPECT_EQ(second.FactoryID(), 2);
    ASSERT_EQ(second.FloorDic().size(), 2u);
    EXPECT_EQ(second.FloorDic().At(0).first, 5);
    EXPECT_EQ(second.FloorDic().At(1).first, 6);
    EXPECT_EQ(second.FloorDic().At(1).second->GetFloorIndex(), 1);
    // Every factory indexes the whole level, price and building tables.
    EXPECT_EQ(second.floorLevelDic.size(), RefFloorLevel::cacheMap.size());
    EXPECT_EQ(second.floorInfoDic.size(), RefFloorInfo::cacheMap.size());
    EXPECT_EQ(second.refBuildDic.size(), 9u);
}

TEST_F(FactoryTest, FloorEarningsGoToTheCoins) {
    FactoryMgr& factories = Start();
    Listener listener;
    Upgrade(2);
    FloorInfo& shield = *factories.GetCurrentFactoryInfo()->GetFloorInfoFromID(2);
    // A fraction shows the two paths apart: the coins receive the full 12.9, while the message
    // carries 12.
    shield.gain = 12.9;
    shield.AddCoin();
    EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Coin(), 12.9);
    ASSERT_EQ(listener.earned.size(), 1u);
    EXPECT_EQ(listener.earned[0], std::make_pair(2, 12));
    // A floor without a factory cannot earn.
    FloorInfo orphan(nullptr, RefFloor::cacheMap.At(0).second);
    // Logs the error and pays nothing, so the balance stays at 12.9.
    orphan.AddCoin();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Factory Info is null!"));
    EXPECT_DOUBLE_EQ(CurrencyMgr::Instance().Coin(), 12.9);
}

}  // namespace
