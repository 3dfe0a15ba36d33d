// Mine shafts and the minecar line in the shipped factory: buying and pricing shafts, the miner's
// reservations and throws, the capacity rule, the train's departure, and unloading at the furnace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/ToolMgr.h"
#include "model/CurrencyMgr.h"
#include "support/ChainScene.h"

using test::ChainScene;

namespace {

// Every test starts its own factory, some of them once per case in a loop, so pointers and
// references into a view are fetched again after each start. Teardown resets the world so that
// nothing is carried into the next test.
class MineMinecarTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetWorld(); }
};

TEST_F(MineMinecarTest, ANewGameDigsInShaftZeroOnceAFloorExistsAndPricesTheLockedShafts) {
    FactoryView* view = ChainScene::Start();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->mineInfoDic.size(), 3u);
    // No floor yet: nothing digs, though shaft 0 is open.
    EXPECT_EQ(ChainScene::Shaft(view, 0).level(), 1);
    EXPECT_EQ(ChainScene::Miner(view, 0).minerState, MinerState::Close);
    EXPECT_FALSE(ChainScene::Shaft(view, 0).wood->gameObject()->activeSelf());
    // Indexed by shaft number. Entry 0 just keeps the numbering aligned, and the loop starts at 1,
    // so it is never parsed.
    const char* prices[] = {"", "5000", "50000"};
    for (int i = 1; i <= 2; ++i) {
        MineInfo& shaft = ChainScene::Shaft(view, i);
        EXPECT_EQ(shaft.level(), 0);
        // The default of -1 tells a saved 0 from a key that was never written.
        EXPECT_EQ(LocalSave::GetInt("Mine_" + std::to_string(i), -1), 0);
        EXPECT_TRUE(shaft.unlockUI->gameObject()->activeSelf());
        EXPECT_TRUE(shaft.wood->gameObject()->activeSelf());
        EXPECT_FALSE(shaft.col->enabled()) << "a locked shaft cannot be tapped";
        EXPECT_EQ(shaft.needMoney, std::stof(prices[i]));
        EXPECT_EQ(shaft.txtCoin->text(), ToolMgr::Instance().ACNum(shaft.needMoney, false, 3));
    }
    EXPECT_EQ(LocalSave::GetInt("Mine_0", -1), 1);

    CurrencyMgr::Instance().SetCoin(100);
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{0}});  // the sword floor is bought
    ASSERT_EQ(view->GetCurrentFloorCount(), 1);
    // The first floor wakes the miner of the open shaft. Shaft 1 is still at level 0, so its miner
    // stays closed.
    EXPECT_EQ(ChainScene::Miner(view, 0).minerState, MinerState::Mining);
    EXPECT_EQ(ChainScene::Miner(view, 1).minerState, MinerState::Close);
}

TEST_F(MineMinecarTest, BuyingAShaftTakesExactlyItsPriceAndStartsItsMiner) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    MineInfo& shaft = ChainScene::Shaft(view, 1);

    // One coin short: the click must leave both the level and the coins alone and show the message
    // instead.
    CurrencyMgr::Instance().SetCoin(4999);
    shaft.btnUnlock->Click();
    EXPECT_EQ(shaft.level(), 0);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 4999);
    ASSERT_NE(MsgTipWindow::Instance(), nullptr);
    EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), "Not Much Money");

    // Exactly the price is enough, which pins the comparison as "at least" and leaves zero coins.
    CurrencyMgr::Instance().SetCoin(5000);
    shaft.btnUnlock->Click();
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 0);
    EXPECT_EQ(shaft.level(), 1);
    EXPECT_EQ(LocalSave::GetInt("Mine_1", -1), 1);
    EXPECT_FALSE(shaft.unlockUI->gameObject()->activeSelf());
    EXPECT_FALSE(shaft.wood->gameObject()->activeSelf());
    EXPECT_TRUE(shaft.col->enabled());
    EXPECT_EQ(shaft.tunnel->minerState, MinerState::Mining);
}

TEST_F(MineMinecarTest, TheBuySignTakesATapThroughTheMainCamera) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    engine::GameObject* scene = engine::Instantiate("Scene/Main");
    ASSERT_NE(scene, nullptr);
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    engine::Input::SetScreenSize({540, 960});
    // Look at the shaft, as a player who panned there would.
    MineInfo& shaft = ChainScene::Shaft(view, 1);
    const engine::Vec3 sign = shaft.btnUnlock->transform()->position();
    // Backing off 40 units along the camera's own forward direction keeps its angle and puts the
    // sign straight ahead of it.
    cam->transform()->SetPosition(sign - cam->transform()->forward() * 40.0f);
    CurrencyMgr::Instance().SetCoin(5000);
    test::StepFrames(1);
    const engine::Vec3 at = cam->WorldToScreenPoint(sign);
    // Press and release use the same point with frames run in between, so they arrive as a tap and
    // not as a drag.
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, {at.x, at.y});
    test::StepFrames(2);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, {at.x, at.y});
    test::StepFrames(1);
    EXPECT_EQ(shaft.level(), 1);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 0);
}

TEST_F(MineMinecarTest, TheLoadDisplayHidesThePiecesTheMinerNoLongerCarries) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    Tunnel& miner = ChainScene::Miner(view, 0);
    ASSERT_EQ(miner.gemList.size(), 4u);
    struct Case {
        int carrying;
        std::vector<bool> shown;
    };
    // The expected rows fit the carried share of four pieces, rounded down: 9 of 10 gives 3.6, so
    // three stay; 5 of 10 gives exactly 2; 0 gives none.
    for (const Case& c : {Case{9, {true, true, true, false}}, Case{5, {true, true, false, false}},
                          Case{0, {false, false, false, false}}}) {
        // Every piece is switched on before each case, so a piece found hidden was hidden by Fresh
        // and not left over from the case before.
        for (auto* piece : miner.gemList) piece->SetActive(true);
        miner.maxNum = 10;
        miner.getNum = c.carrying;
        miner.Fresh();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(miner.gemList[i]->activeSelf(), c.shown[i]) << c.carrying << " piece " << i;
    }
}

// The cart's pieces: those below the landed share are shown, those above it hidden, and the piece at
// the share keeps its state until the cart is empty, so a cart being emptied shows its last piece
// a little longer than one being filled.
TEST_F(MineMinecarTest, TheCartsLoadDisplayFollowsTheLandedOre) {
    FactoryView* view = ChainScene::Start();
    Minecar& cart = ChainScene::Cart(view, 0);
    ASSERT_EQ(cart.maxNum, 10);
    ASSERT_EQ(cart.gem->childCount(), 4);
    auto shown = [&] {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(cart.gem->GetChild(i)->gameObject()->activeSelf());
        return out;
    };
    struct Case {
        int landed;
        bool startShown;  // every piece shown beforehand (a cart being emptied) or hidden (being filled)
        std::vector<bool> after;
    };
    // The share is landed / 10 * 4. With 3 landed it is 1.2, so piece 0 shows and piece 1 keeps
    // its state. With 9 it is 3.6 and piece 3 is the one that keeps its state, hence the two
    // different rows for 9. With 5 it is 2.0, so piece 2 is still shown while emptying. At 0 even
    // piece 0 goes.
    const Case cases[] = {
        {3, false, {true, false, false, false}}, {9, false, {true, true, true, false}},
        {9, true, {true, true, true, true}},     {5, true, {true, true, true, false}},
        {0, true, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.landed) + (c.startShown ? " emptying" : " filling"));
        for (int i = 0; i < 4; ++i) cart.gem->GetChild(i)->gameObject()->SetActive(c.startShown);
        // The landed count is written directly rather than through AddNum, so the display is
        // tested without the departure check that a landing ore can set off.
        cart.curNum = c.landed;
        cart.Fresh();
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(cart.txtProgress->text(), std::to_string(c.landed) + "/10");
        EXPECT_FLOAT_EQ(cart.imgProgress->fillAmount(), c.landed / 10.0f);
    }
}

TEST_F(MineMinecarTest, AnUpgradeDuringADigAppliesTheNewLengthToThatDig) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    Tunnel& miner = ChainScene::Miner(view, 0);
    ASSERT_EQ(miner.minerState, MinerState::Mining);
    // The level 1 dig length, which the dig already under way started with.
    ASSERT_FLOAT_EQ(miner.waitTime, 3.0f);
    test::StepSeconds(1.0f);
    // Level 2 digs for 2.92 s; push a far shorter length the way an upgrade would.
    miner.SetData(1.2f, 7, 2);
    // The dig has now run 1.35 s, past the new 1.2 s. It would still be going if it had kept its
    // old 3 s, and also if the push had restarted its timer, since only 0.35 s have passed since
    // then.
    test::StepSeconds(0.35f);
    EXPECT_EQ(miner.minerState, MinerState::MoveOut) << "the dig compares against the new length";
    // The load comes from the pushed size of 7, so an upgrade in mid-dig changes what that same
    // dig yields.
    EXPECT_EQ(miner.getNum, 7);
    EXPECT_TRUE(miner.isFull);

    // A real upgrade: level and load size follow the miner table at once.
    ChainScene::Shaft(view, 0).Upgrade();
    // The level pushed by hand went to the miner alone and the shaft was still at 1, so this
    // upgrade saves 2, and the table's 2.92 s replaces the 1.2 s.
    EXPECT_EQ(LocalSave::GetInt("Mine_0", -1), 2);
    EXPECT_FLOAT_EQ(miner.waitTime, 2.92f);
}

// A miner with a load of 10 meets a cart that still needs 4.
TEST_F(MineMinecarTest, AMinerReservesOnlyTheRoomLeftAndThrowsOneOrePerFrame) {
    struct Case {
        int lineLevel;
        bool anotherCartWaits;
    };
    // At line level 1 there is a single cart holding 10; at level 5 cart 0 holds 50 and a second
    // cart with room for 10 stands in the line.
    for (const Case& c : {Case{1, false}, Case{5, true}}) {
        SCOPED_TRACE(c.lineLevel);
        FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Minecar", c.lineLevel}});
        Tunnel& miner = ChainScene::Miner(view, 0);
        Minecar& cart = ChainScene::Cart(view, 0);
        ChainScene::StopMiner(view, 0);
        // Everything but 4 is already reserved and landed.
        const int others = cart.maxNum - 4;
        // Reserved and landed are set to the same number, so no ore is in the air and the room
        // left is exactly 4.
        cart.SetGetNum(others);
        cart.curNum = others;
        miner.maxNum = 10;
        miner.getNum = 10;
        miner.minercar = &cart;
        miner.ChangeState(MinerState::Send);
        // Entering Send makes the reservation at once, before any frame runs: the smaller of the
        // load (10) and the room (4).
        EXPECT_EQ(miner.sendNum, 4);
        EXPECT_EQ(cart.getNum, cart.maxNum);
        // Full means that no room is left to reserve. The last four ores have not even been thrown
        // yet.
        EXPECT_EQ(cart.minecarState, MinecarState::Full);

        for (int frame = 1; frame <= 6; ++frame) {
            test::StepFrames(1);
            // The load goes 9, 8, 7, 6 and then holds at 6 for frames 5 and 6, because the
            // reservation is used up.
            EXPECT_EQ(miner.getNum, 10 - std::min(frame, 4)) << "frame " << frame;
        }
        // Waiting at the cart until the four have landed.
        EXPECT_EQ(miner.minerState, MinerState::Send);
        // Nothing is left to throw, but the miner still has ore over and stays in Send until its
        // last throw has landed.
        EXPECT_EQ(miner.sendNum, 0);
        ASSERT_TRUE(test::StepUntil([&] { return cart.curNum == cart.maxNum; }, 60));
        // Gives the miner frames in which to see the full cart and choose what to do with the 6
        // ores it still holds.
        test::StepFrames(2);
        EXPECT_EQ(miner.getNum, 6);
        if (c.anotherCartWaits) {
            EXPECT_EQ(miner.minerState, MinerState::MoveToCar);
            EXPECT_EQ(miner.minercar, &ChainScene::Cart(view, 1));
        } else {
            // The only cart left with the train: nothing waits, so the miner stands by.
            EXPECT_EQ(cart.minecarState, MinecarState::Move);
            EXPECT_EQ(miner.minerState, MinerState::Wait);
        }
    }
}

// The opposite case to the one above: the miner runs out before the cart does, 5 ores against room
// for 10.
TEST_F(MineMinecarTest, AMinerWithLessThanTheCartNeedsThrowsAllAndGoesBackToDig) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    Tunnel& miner = ChainScene::Miner(view, 0);
    Minecar& cart = ChainScene::Cart(view, 0);
    ChainScene::StopMiner(view, 0);
    miner.maxNum = 5;
    miner.getNum = 5;
    miner.minercar = &cart;
    miner.ChangeState(MinerState::Send);
    // Five throws and one frame more. An empty-handed miner leaves without waiting for its ores to
    // land, unlike one that still carries some.
    test::StepFrames(6);
    EXPECT_EQ(miner.getNum, 0);
    EXPECT_EQ(miner.minerState, MinerState::MoveOut);
    ASSERT_TRUE(test::StepUntil([&] { return miner.minerState == MinerState::Mining; }, 10 * 60));
    // The walk back gives the thrown ores time to land, so the landed count is checked here and
    // not right after the throws.
    EXPECT_EQ(cart.curNum, 5);
    EXPECT_EQ(cart.minecarState, MinecarState::Wait) << "the cart keeps waiting for the rest";
}

TEST_F(MineMinecarTest, AMinerWhoseCartLeavesPicksAnotherOrWaits) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Minecar", 5}});
    Tunnel& miner = ChainScene::Miner(view, 0);
    ChainScene::StopMiner(view, 0);
    // A full load with the flag set is what a finished dig leaves, so the miner can be sent to a
    // cart without digging first.
    miner.getNum = miner.maxNum;
    miner.isFull = true;
    miner.ChangeState(MinerState::MoveToCar);
    // Both carts are empty and waiting, and the choice falls on the front one.
    ASSERT_EQ(miner.minercar, &ChainScene::Cart(view, 0));
    // Another shaft reserves cart 0 entirely while this miner walks.
    ChainScene::Cart(view, 0).SetGetNum(ChainScene::Cart(view, 0).GetNeedNum());
    test::StepFrames(1);
    // The walking miner checks its target as it goes: one frame after cart 0 is fully reserved it
    // has switched to cart 1 and keeps walking.
    EXPECT_EQ(miner.minercar, &ChainScene::Cart(view, 1));
    EXPECT_EQ(miner.minerState, MinerState::MoveToCar);
    // Level 5 has two carts in the line, so with this one reserved too there is nowhere to go.
    ChainScene::Cart(view, 1).SetGetNum(ChainScene::Cart(view, 1).GetNeedNum());
    test::StepFrames(1);
    EXPECT_EQ(miner.minerState, MinerState::Wait);
}

TEST_F(MineMinecarTest, TheCapacityRuleSetsCartsCapacitiesAndBodiesByLevel) {
    struct Case {
        int level;
        std::vector<int> capacities;  // of the carts in the line
        std::vector<int> bodies;      // body shown by each of them
        int carried, carts;           // as the upgrade panel shows them
    };
    // A level is worth 10 ore and a cart holds at most 50, so a new cart joins at every fifth
    // level up to four. It arrives already holding 10, which is why at levels 5, 10 and 15 the
    // capacities add up to 10 more than the carried figure: 50 + 10 against 50 at level 5. Level 6
    // catches up at 60 with the capacities unchanged. The body follows the cart's own capacity: 10
    // shows body 0, 40 body 1 and 50 body 2.
    const Case cases[] = {
        {1, {10}, {0}, 10, 1},
        {4, {40}, {1}, 40, 1},
        {5, {50, 10}, {2, 0}, 50, 2},
        {6, {50, 10}, {2, 0}, 60, 2},
        {10, {50, 50, 10}, {2, 2, 0}, 100, 3},
        {15, {50, 50, 50, 10}, {2, 2, 2, 0}, 150, 4},
        {20, {50, 50, 50, 50}, {2, 2, 2, 2}, 200, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FactoryView* view = ChainScene::Start({{"Minecar", c.level}});
        TracmcarInfo& line = *view->tracmcarInfo;
        for (int i = 0; i < 4; ++i) {
            Minecar& cart = ChainScene::Cart(view, i);
            // Carts beyond the line must be hidden and in the Hide state; their capacity is not
            // looked at.
            const bool inLine = i < static_cast<int>(c.capacities.size());
            EXPECT_EQ(cart.itemGO->activeSelf(), inLine) << "cart " << i;
            if (!inLine) {
                EXPECT_EQ(cart.minecarState, MinecarState::Hide);
                continue;
            }
            EXPECT_EQ(cart.maxNum, c.capacities[i]) << "cart " << i;
            EXPECT_EQ(cart.minecarState, MinecarState::Wait);
            EXPECT_EQ(cart.txtProgress->text(), "0/" + std::to_string(c.capacities[i]));
            // Exactly one of the three bodies may be active, so the other two are checked as well.
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(cart.car->GetChild(b)->gameObject()->activeSelf(), b == c.bodies[i]) << "cart " << i;
        }
        EXPECT_EQ(line.GetMinecarTakeNum(), c.carried);
        EXPECT_EQ(line.GetMinercarNum(), c.carts);
    }
}

TEST_F(MineMinecarTest, AnUpgradeBringsTheNextCartIntoTheLineWhereCartZeroStands) {
    FactoryView* view = ChainScene::Start({{"Minecar", 4}});
    TracmcarInfo& line = *view->tracmcarInfo;
    Minecar& second = ChainScene::Cart(view, 1);
    line.Upgrade();
    EXPECT_EQ(LocalSave::GetInt("Minecar", -1), 5);
    EXPECT_EQ(ChainScene::Cart(view, 0).maxNum, 50);
    EXPECT_TRUE(second.itemGO->activeSelf());
    EXPECT_EQ(second.maxNum, 10);
    EXPECT_TRUE(second.mineAnim->HasPlayed("MinecarShow"));
    EXPECT_FLOAT_EQ(second.GetPos(), ChainScene::Cart(view, 0).GetPos());
    // Level 6 pays for the 10 ore the second cart already had on joining, so its capacity stays
    // and only the carried total moves, to 60.
    line.Upgrade();
    EXPECT_EQ(second.maxNum, 10);
    EXPECT_EQ(line.GetMinecarTakeNum(), 60);
}

TEST_F(MineMinecarTest, TheTrainLeavesOnlyWhenEveryCartInTheLineIsFullAndLanded) {
    FactoryView* view = ChainScene::Start({{"Minecar", 5}});
    Minecar& first = ChainScene::Cart(view, 0);
    Minecar& second = ChainScene::Cart(view, 1);
    // Full in both senses, reserved and landed. The train still stays, because the second cart is
    // empty.
    ChainScene::FillCart(first);
    EXPECT_TRUE(first.isFullFinish);
    EXPECT_EQ(first.minecarState, MinecarState::Full);
    // Fully reserved but one ore still in the air: not ready either.
    second.SetGetNum(second.GetNeedNum());
    while (second.curNum < second.maxNum - 1) second.AddNum();
    // Half a minute of play is not needed: a train that was going to leave would have moved off
    // the loading point, at percent 1.0, within these frames.
    test::StepFrames(30);
    EXPECT_EQ(first.spFollow->percent(), 1.0) << "nothing moves";
    EXPECT_EQ(first.minecarState, MinecarState::Full);
    EXPECT_EQ(second.minecarState, MinecarState::Full);
    // The last ore lands: both roll in the same frame. Carts 2 and 3 are not in the line.
    second.AddNum();
    // No frame is stepped between the landing and this check, so the departure is decided inside
    // AddNum itself and starts both carts together.
    EXPECT_EQ(first.minecarState, MinecarState::Move);
    EXPECT_EQ(second.minecarState, MinecarState::Move);
    EXPECT_FLOAT_EQ(first.spFollow->followSpeed(), 5.0f);
    EXPECT_FLOAT_EQ(second.spFollow->followSpeed(), 5.0f);
    EXPECT_EQ(ChainScene::Cart(view, 2).minecarState, MinecarState::Hide);
}

TEST_F(MineMinecarTest, CartsStopAtTheFurnaceUnloadOneByOneAndComeBackToTheLoadingPoint) {
    struct Case {
        int level;
        double interval;
    };
    // Both intervals fit the base of 0.1 s cut by 2.5% per level: 0.1 * (1 - 0.025) = 0.0975 and
    // 0.1 * (1 - 0.5) = 0.05.
    for (const Case& c : {Case{1, 0.0975}, Case{20, 0.05}}) {
        SCOPED_TRACE(c.level);
        FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Minecar", c.level}});
        ChainScene::StopMiner(view, 0);
        EXPECT_NEAR(Minecar::UnloadInterval(0.1f, c.level), c.interval, 1e-8);
        const int carts = c.level == 20 ? 4 : 1;
        // Every cart in the line has to be filled, since the train does not leave before that; the
        // last fill sets it off.
        for (int i = 0; i < carts; ++i) ChainScene::FillCart(ChainScene::Cart(view, i));
        Minecar& first = ChainScene::Cart(view, 0);
        ASSERT_EQ(first.minecarState, MinecarState::Move);
        ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Fall; }, 5 * 60));
        // The other carts roll with it and stand behind it while it unloads.
        for (int i = 1; i < carts; ++i) EXPECT_EQ(ChainScene::Cart(view, i).minecarState, MinecarState::Stop);

        // A throw every interval, counted from when the last one fell due: each gap is within a
        // frame of the interval and the gaps add up to it.
        std::vector<double> throws;
        // A throw is recognised by the landed count dropping between two frames, and is stamped
        // with the time of the frame that showed it.
        int last = first.curNum;
        while (first.curNum > 0 && throws.size() < 60) {
            test::StepFrames(1);
            if (first.curNum < last) throws.push_back(engine::Time::time());
            last = first.curNum;
        }
        ASSERT_GE(throws.size(), 5u);
        for (std::size_t i = 1; i < throws.size(); ++i) {
            const double gap = throws[i] - throws[i - 1];
            // Throws happen on frame boundaries, so a single gap may be off by up to a frame. At
            // 1/60 s a frame, 0.0975 s is 5.85 frames, which comes out as 5 or 6.
            EXPECT_GT(gap, c.interval - test::kFrame - 1e-5);
            EXPECT_LT(gap, c.interval + test::kFrame + 1e-5);
        }
        const double gaps = static_cast<double>(throws.size() - 1);
        // The mean is the stricter test. Over nine gaps it may be off by about 0.0019 s. A timer
        // restarted from zero at each throw would round every gap up to six frames, 0.1 s, and
        // miss by 0.0025 s.
        EXPECT_NEAR((throws.back() - throws.front()) / gaps, c.interval, test::kFrame / gaps + 1e-5);
        // Empty: it rolls on past the furnace to the path's start and reappears at the loading point.
        ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Move; }, 60));
        // Leaving the furnace clears the reservation and the finished flag, so the cart can be
        // filled again at the loading point.
        EXPECT_FALSE(first.isFullFinish);
        EXPECT_EQ(first.getNum, 0);
        ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Wait; }, 10 * 60));
        EXPECT_EQ(first.spFollow->percent(), 1.0);
    }
}

TEST_F(MineMinecarTest, AnEmptyCartPassesTheFurnaceWithoutStopping) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    ChainScene::StopMiner(view, 0);
    Minecar& cart = ChainScene::Cart(view, 0);
    // Forces the cart to move although it is empty, which skips the rule that a train leaves full.
    cart.ChangeMinecarState(MinecarState::Move);
    bool stopped = false;
    ASSERT_TRUE(test::StepUntil(
        [&] {
            // Latched on every frame, because Fall would be over by the time the cart waits again
            // and a check at the end would miss it.
            stopped = stopped || cart.minecarState == MinecarState::Fall;
            return cart.minecarState == MinecarState::Wait;
        },
        10 * 60));
    EXPECT_FALSE(stopped);
}

}  // namespace

namespace {

// Upgrades bought in the panel arrive as OnEfficiencyUpgrade and reach the building named.
TEST_F(MineMinecarTest, EfficiencyUpgradesReachTheShaftTheLineOrTheFurnace) {
    // Shaft 2 is open at level 1 and shaft 1 is locked, so an upgrade that goes to the wrong shaft
    // shows up in the levels.
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Mine_2", 1}});
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Mine});
    EXPECT_EQ(ChainScene::Shaft(view, 0).level(), 2) << "one argument means shaft 0";
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Mine, int32_t{2}});
    EXPECT_EQ(ChainScene::Shaft(view, 2).level(), 2);
    EXPECT_EQ(ChainScene::Shaft(view, 1).level(), 0);
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Minecar});
    EXPECT_EQ(view->tracmcarInfo->level(), 2);
    // A second level of the line gives its only cart 10 more, so the upgrade reached the cart and
    // not just the level.
    EXPECT_EQ(ChainScene::Cart(view, 0).maxNum, 20);
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Meltingfurnace});
    EXPECT_EQ(view->meltingInfo->level(), 2);
    // These two building types are upgraded through the same message but touch none of the three
    // levels checked below.
    for (BuildType other : {BuildType::Sword, BuildType::Carriage})
        Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{other});
    EXPECT_EQ(ChainScene::Shaft(view, 0).level(), 2);
    EXPECT_EQ(view->tracmcarInfo->level(), 2);
    EXPECT_EQ(view->meltingInfo->level(), 2);
}

}  // namespace

namespace {

TEST_F(MineMinecarTest, ATrainOfCartsUnloadsInTurnAtTheFurnace) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Minecar", 5}});
    ChainScene::StopMiner(view, 0);
    Minecar& first = ChainScene::Cart(view, 0);
    Minecar& second = ChainScene::Cart(view, 1);
    // A circuit brings each cart back to its own loading point, one behind the other.
    ChainScene::FillCart(first);
    ChainScene::FillCart(second);
    // Both carts waiting again ends the first circuit; the turns are then watched on the second.
    ASSERT_TRUE(test::StepUntil(
        [&] { return first.minecarState == MinecarState::Wait && second.minecarState == MinecarState::Wait; },
        20 * 60));
    EXPECT_GT(second.car->position().x, first.car->position().x + 1.0f);

    ChainScene::FillCart(first);
    ChainScene::FillCart(second);
    ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Fall; }, 10 * 60));
    EXPECT_EQ(second.minecarState, MinecarState::Stop) << "the cart behind halts while the first unloads";
    // Emptying the first cart releases the whole train: both roll until the second reaches the
    // furnace and stops it again.
    ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Move; }, 10 * 60));
    EXPECT_EQ(second.minecarState, MinecarState::Move);
    ASSERT_TRUE(test::StepUntil([&] { return second.minecarState == MinecarState::Fall; }, 10 * 60));
    EXPECT_EQ(first.minecarState, MinecarState::Stop) << "the emptied cart waits for the second in its turn";
    ASSERT_TRUE(test::StepUntil(
        [&] { return first.minecarState == MinecarState::Wait && second.minecarState == MinecarState::Wait; },
        20 * 60));
}

TEST_F(MineMinecarTest, CartsAtStartUpWaitOneBehindTheOtherAndUnloadInTurnOnTheFirstCircuit) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Minecar", 20}});
    ChainScene::StopMiner(view, 0);
    for (int i = 0; i < 4; ++i) {
        Minecar& cart = ChainScene::Cart(view, i);
        EXPECT_EQ(cart.spFollow->percent(), 1.0) << "cart " << i << " waits at its own line's loading point";
        if (i > 0) {
            EXPECT_GT(cart.car->position().x, ChainScene::Cart(view, i - 1).car->position().x + 1.0f);
        }
        // Filled inside the loop, after its own position check. The train cannot leave before the
        // fourth cart is full, so the carts checked earlier are still at their loading points when
        // the next one is measured against them.
        ChainScene::FillCart(cart);
    }
    // Each cart tips its load in a frame of its own, front to back.
    std::vector<int> fallFrame(4, -1);
    for (int frame = 0; frame < 60 * 60 && fallFrame[3] < 0; ++frame) {
        test::StepFrames(1);
        int falling = 0;
        for (int i = 0; i < 4; ++i) {
            if (ChainScene::Cart(view, i).minecarState != MinecarState::Fall) continue;
            ++falling;
            if (fallFrame[i] < 0) fallFrame[i] = frame;
        }
        ASSERT_LE(falling, 1) << "frame " << frame;
    }
    // Strictly rising frames mean front to back with no ties. If the loop ran out of time, cart 3
    // would still be at -1 and fail here.
    for (int i = 1; i < 4; ++i) EXPECT_GT(fallFrame[i], fallFrame[i - 1]) << "cart " << i;
}

TEST_F(MineMinecarTest, ACartJoiningWhileCartZeroUnloadsStandsByItAndRollsWhenItIsEmpty) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Minecar", 4}});
    ChainScene::StopMiner(view, 0);
    Minecar& first = ChainScene::Cart(view, 0);
    Minecar& joining = ChainScene::Cart(view, 1);
    ChainScene::FillCart(first);
    ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Fall; }, 10 * 60));
    // Level 5 brings in cart 1 while the train is halted, so it enters in Stop instead of Wait, at
    // the spot where cart 0 stands.
    view->tracmcarInfo->Upgrade();
    EXPECT_EQ(joining.minecarState, MinecarState::Stop);
    EXPECT_NEAR(joining.car->position().x, first.car->position().x, 1e-3);
    ASSERT_TRUE(test::StepUntil([&] { return first.minecarState == MinecarState::Move; }, 20 * 60));
    // The newcomer carries nothing, yet it rolls with the train as soon as cart 0 is empty,
    // instead of holding the train until it is filled.
    EXPECT_EQ(joining.minecarState, MinecarState::Move);
}

}  // namespace
