// The whole game from start-up: a new game whose player buys the free sword floor earns coins by
// itself through the raw material chain, and a restart in the middle keeps what was saved and pays
// what was left in the box and on the carriage exactly once.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "framework/LocalSave.h"
#include "game/Launch.h"
#include "model/CurrencyMgr.h"
#include "scene/FloorView.h"
#include "support/ChainScene.h"

using test::FactoryScene;

namespace {

// Runs the started game frame by frame and compares its live objects with the values in the saved
// store. The fixture's Launch resets the world with a set of saved values, adds the component that
// starts the game and hands back the factory view. A restart is played by passing Saved() into
// another Launch, after which the new view has to replace the old pointer. The damaged-save test
// enters through ChainScene::Start instead, since it needs a fresh world for each bad value.
class ChainScenarioTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetWorld(); }

    // The game as the program starts it: Launch, then the main screen posts the game start.
    static FactoryView* Launch(const FactoryScene::Prefs& saved = {}) {
        // The saved values have to be in place before the component exists, because start-up reads
        // them.
        FactoryScene::Reset(saved);
        // Inside the fixture the plain name Launch means the helper itself, so the component type
        // needs the leading colons.
        engine::Scene::Current().CreateObject("Launch")->AddComponent<::Launch>();
        test::StepFrames(2);
        // A failed start is reported with its error text but does not end the test here, so a
        // caller has to check the returned view before relying on it.
        EXPECT_FALSE(::Launch::Instance().startFailed()) << ::Launch::Instance().startError();
        return FactoryViewMgr::Instance().currentFactoryView;
    }
    static void BuySwordFloor() {
        auto* sign = FactoryScene::Find("Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock");
        // A failed assertion leaves only this helper, not the test that called it. The floor count
        // checked after the purchase in the first test is what stops that run.
        ASSERT_NE(sign, nullptr);
        sign->GetComponent<engine::Button>()->Click();
    }
    // Returns a copy, so the entries outlive the reset that Launch performs before putting them
    // back.
    static FactoryScene::Prefs Saved() { return engine::PreferenceStore::Current().Entries(); }
};

TEST_F(ChainScenarioTest, ANewGameWithTheSwordFloorEarnsCoinsByItself) {
    FactoryView* view = Launch();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(HorseMgr::Instance().horse, nullptr) << "the game start set the carriage up";
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 0);
    BuySwordFloor();
    ASSERT_EQ(view->GetCurrentFloorCount(), 1);

    // States come and go during the run, so each one seen is collected in a set and checked after
    // the loop.
    std::set<MinerState> minerStates;
    std::set<MinecarState> cartStates;
    int stockHigh = 0, deliveries = 0, loads = 0;
    bool stockFell = false, weaponsMade = false;
    int lastStock = 0, lastCargo = 0;
    double lastCoin = 0;
    Tunnel& miner = test::ChainScene::Miner(view, 0);
    Minecar& cart = test::ChainScene::Cart(view, 0);
    HorseMgr& horse = HorseMgr::Instance();
    FloorView* sword = view->GetFloorViewWithFloorID(0);
    for (int frame = 0; frame < 600 * 60; ++frame) {
        test::StepFrames(1);
        minerStates.insert(miner.minerState);
        cartStates.insert(cart.minecarState);
        const int stock = view->meltingInfo->meltInfo->Num();
        stockHigh = std::max(stockHigh, stock);
        // The flag stays set after a single drop: a stock of 5 followed by 3 is enough, even if it
        // rises again later.
        stockFell = stockFell || stock < lastStock;
        lastStock = stock;
        weaponsMade = weaponsMade || !sword->gainList.empty();
        // Only a rise in cargo counts: going from 0 to 4 and later from 4 to 7 makes two loads,
        // while the falling count during a delivery makes none.
        if (horse.cur_Num > lastCargo) ++loads;
        lastCargo = horse.cur_Num;
        if (CurrencyMgr::Instance().Coin() > lastCoin) ++deliveries;
        lastCoin = CurrencyMgr::Instance().Coin();
    }
    for (MinerState s : {MinerState::Mining, MinerState::MoveOut, MinerState::MoveToCar, MinerState::Send,
                         MinerState::MoveIn})
        EXPECT_TRUE(minerStates.count(s)) << engine::EnumName(s);
    for (MinecarState s : {MinecarState::Wait, MinecarState::Full, MinecarState::Move, MinecarState::Fall})
        EXPECT_TRUE(cartStates.count(s)) << engine::EnumName(s);
    EXPECT_GT(stockHigh, 0);
    EXPECT_TRUE(stockFell);
    EXPECT_TRUE(weaponsMade);
    EXPECT_GT(loads, 1);
    // One payout ends each delivery, so more than one shows that the carriage came round again.
    EXPECT_GT(deliveries, 1);
    EXPECT_GT(CurrencyMgr::Instance().Coin(), 0);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);

    // Every saved value of the chain is in the store with its value.
    EXPECT_EQ(LocalSave::GetInt("Mine_0", -1), 1);
    // The default of -1 tells a key that was never written from a saved 0, the value expected for
    // shafts that are not open.
    EXPECT_EQ(LocalSave::GetInt("Mine_1", -1), 0);
    EXPECT_EQ(LocalSave::GetInt("Mine_2", -1), 0);
    EXPECT_EQ(LocalSave::GetInt("Minecar", -1), view->tracmcarInfo->level());
    EXPECT_EQ(LocalSave::GetInt("MeltingLevel", -1), view->meltingInfo->level());
    EXPECT_EQ(LocalSave::GetInt("MeltingNum", -1), view->meltingInfo->meltInfo->Num());
    EXPECT_EQ(LocalSave::GetInt("Carriage", -1), horse.level());
    EXPECT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), horse.curCoin());
}

TEST_F(ChainScenarioTest, ARestartKeepsLevelsAndStockAndPaysBoxAndCarriageCoinsOnce) {
    // The levels all differ from the lowest one, so a restart that fell back to starting levels
    // would be noticed.
    FactoryView* view = Launch({{"Minecar", 5}, {"MeltingLevel", 3}, {"Carriage", 2}});
    BuySwordFloor();
    // Run until the carriage carries coins and the box holds some too.
    ASSERT_TRUE(test::StepUntil(
        [&] {
            return HorseMgr::Instance().curCoin() > 0 && !view->GetFloorViewWithFloorID(0)->gainList.empty();
        },
        900 * 60));
    // These values are copied out now because the next launch resets the world that the view
    // belongs to.
    const double coin = CurrencyMgr::Instance().Coin();
    const int box = view->GetFloorViewWithFloorID(0)->curCoin();
    const int onBoard = HorseMgr::Instance().curCoin();
    const int stock = view->meltingInfo->meltInfo->Num();
    const int ingots = view->GetFloorViewWithFloorID(0)->getnum();
    ASSERT_GT(box, 0);
    // The restart knows only the store, so the stored coins must match the live ones at this very
    // moment for the sum below to hold.
    ASSERT_EQ(LocalSave::GetInt("TakeCoinSword", -1), box);
    ASSERT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), onBoard);

    view = Launch(Saved());
    // With 40 coins in hand, 10 in the box and 15 on board, the new game has to start with 65.
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coin + box + onBoard);
    EXPECT_EQ(LocalSave::GetInt("TakeCoinSword", -1), 0);
    EXPECT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), 0);
    EXPECT_EQ(view->tracmcarInfo->level(), 5);
    EXPECT_EQ(view->meltingInfo->level(), 3);
    EXPECT_EQ(HorseMgr::Instance().level(), 2);
    EXPECT_EQ(view->meltingInfo->meltInfo->Num(), stock);
    EXPECT_EQ(view->GetFloorViewWithFloorID(0)->getnum(), ingots);
    // The cargo itself does not come back, as its coins have just been paid.
    EXPECT_EQ(HorseMgr::Instance().cur_Num, 0);

    // Nothing is paid a second time.
    const double paid = CurrencyMgr::Instance().Coin();
    // This start uses the store as the second one left it, so a box or carriage amount that had
    // not been cleared would raise the coins again.
    Launch(Saved());
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), paid);
}

}  // namespace

namespace {

// A save edited by hand or damaged: each value out of range is named in the log and the nearest
// workable value is used, so the chain keeps running.
TEST_F(ChainScenarioTest, OutOfRangeSavedValuesAreReportedAndBroughtIntoRange) {
    struct Case {
        const char* key;
        int32_t saved, used;
    };
    // The lower limit depends on the key: a shaft may stand at 0, meaning closed, while the carts,
    // furnace and carriage start at 1. Both ends are tried for the carts, 0 becoming 1 and 99
    // becoming 20.
    const Case cases[] = {{"Minecar", 0, 1},       {"Minecar", 99, 20},       {"MeltingLevel", -3, 1},
                          {"Carriage", 0, 1},      {"Mine_1", -2, 0},         {"Mine_0", 50, 20},
                          {"MeltingNum", -5, 0},   {"HorseTakeCoin", -40, 0}, {"Floor(Clone)_Sword_GetNum", -5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.saved));
        FactoryView* view = test::ChainScene::Start({{c.key, c.saved}, {"Floor_Sword", 1}, {"Coin", std::string("5")}});
        ASSERT_NE(view, nullptr);
        // The corrected value must also be written back to the store. The default of -100 matches
        // no expected value, so a missing key cannot pass.
        EXPECT_EQ(LocalSave::GetInt(c.key, -100), c.used);
        bool named = false;
        for (const auto& line : engine::Log::Lines())
            named = named || (line.level == engine::LogLevel::Warning && line.text.find(c.key) != std::string::npos);
        EXPECT_TRUE(named);
        // A negative amount on board must not be charged to the player: paying out -40 would turn
        // these 5 coins into -35.
        EXPECT_EQ(CurrencyMgr::Instance().Coin(), 5);
        test::StepSeconds(30.0f);
        // After thirty seconds the ore may be at any stage, so furnace stock, the floor's ingots
        // and cart loads are added together.
        int ore = view->meltingInfo->meltInfo->Num() + view->GetFloorViewWithFloorID(0)->getnum();
        for (const auto& [i, cart] : view->tracmcarInfo->minecarDic) ore += cart->curNum;
        EXPECT_GT(ore, 0) << "the miners' ore still reaches the carts";
    }
}

}  // namespace
