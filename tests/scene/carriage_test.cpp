// The carriage in the shipped factory: set-up and the coins left on board, loading stops at the
// floors, the route's end, the cargo boxes and the capacity display, and the delivery at the depot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/LocalSave.h"
#include "model/CurrencyMgr.h"
#include "scene/FloorView.h"
#include "support/ChainScene.h"

using test::ChainScene;

namespace {

class CarriageTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetWorld(); }

    static HorseMgr& Horse() { return HorseMgr::Instance(); }

    // Holds the floors' own production still so that their boxes hold what a test puts there.
    static void Quiet(FactoryView* view) {
        ChainScene::StopMiner(view, 0);
        for (auto& [id, floor] : view->floorViewDic) floor->SetGetnum(0);
    }
    static void SetBox(FactoryView* view, int floorID, std::vector<int32_t> box) {
        view->SetWeaponBoxList(view->GetFloorViewWithFloorID(floorID)->Trans, box);
    }
    static std::size_t BoxSize(FactoryView* view, int floorID) {
        return view->GetFloorViewWithFloorID(floorID)->gainList.size();
    }
    // Steps until the carriage has stopped at a floor and driven on, or the budget runs out.
    static bool UntilLoaded(int frames = 20 * 60) {
        bool stopped = false;
        return test::StepUntil(
            [&] {
                const bool halted = Horse().spFollow->followSpeed() == 0;
                stopped = stopped || halted;
                return stopped && !halted;
            },
            frames);
    }
    static engine::Transform* PilePiece(int box, int piece) {
        return Horse().weaponDic[box][static_cast<std::size_t>(piece)];
    }
    static int PiecesShown(int box) {
        int n = 0;
        for (engine::Transform* p : Horse().weaponDic[box]) n += p->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    static bool BoxShown(int box) { return Horse().Pile(box)->parent()->gameObject()->activeSelf(); }
};

TEST_F(CarriageTest, SetUpPlacesTheHorsesAndStartsTheRouteFromItsStart) {
    FactoryView* view = ChainScene::Start();
    HorseMgr& h = Horse();
    ASSERT_NE(h.horse, nullptr);
    EXPECT_EQ(h.horseList.size(), 2u);
    EXPECT_EQ(h.level(), 1);
    EXPECT_EQ(LocalSave::GetInt("Carriage", -1), 1);
    EXPECT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), 0);
    EXPECT_EQ(h.maxNum, 15);
    EXPECT_EQ(h.boxNum, 1);
    EXPECT_EQ(h.txtProgress->text(), "0%");
    EXPECT_EQ(h.spFollow->spline()->transform(), view->horseLine);
    EXPECT_EQ(h.spFollow->percent(), 1.0);
    EXPECT_FLOAT_EQ(h.spFollow->followSpeed(), 2.5f);
    // The capacity display hangs free and follows the carriage without turning.
    EXPECT_EQ(h.UI->parent(), nullptr);
    test::StepSeconds(1.0f);
    EXPECT_LT(h.spFollow->percent(), 1.0);
    EXPECT_TRUE(h.anim->GetBool("isRunning"));
    h.Update();
    const engine::Vec3 offset = h.UI->position() - h.box->position();
    EXPECT_NEAR(offset.x, h.uiOffset.x, 1e-4);
    EXPECT_NEAR(offset.z, h.uiOffset.z, 1e-4);
}

TEST_F(CarriageTest, ACarriageThatCannotBeSetUpSaysWhichObjectIsMissing) {
    ChainScene::Start({}, false);
    engine::Resources::AddTemplate("Prefab/Horse/Horse", "not a node");  // the horses cannot be made
    Send::SendMsg(SendType::OnGameStart);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "HorseMgr: the pool has no \"Horse\"/\"Horse\" object"));
    EXPECT_EQ(Horse().spFollow, nullptr);
    test::StepSeconds(1.0f);  // the rest of the game runs on without it
}

TEST_F(CarriageTest, CoinsLeftOnBoardArePaidOnceAtTheNextStart) {
    ChainScene::Start({{"HorseTakeCoin", 350}, {"Coin", std::string("10")}});
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 360);
    EXPECT_EQ(Horse().curCoin(), 0);
    EXPECT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), 0);
}

TEST_F(CarriageTest, ALoadingStopTakesWhatFitsAndAFullCarriagePassesTheOtherFloors) {
    struct Case {
        int box;
        int loaded, left;
        bool fullAfterFirst;
    };
    // Capacity 10 with 6 on board; the sword floor comes first on the road, then the axe floor.
    for (const Case& c : {Case{7, 4, 3, true}, Case{4, 4, 0, false}}) {
        SCOPED_TRACE(c.box);
        FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Floor_Axe", 1}});
        Quiet(view);
        HorseMgr& h = Horse();
        h.maxNum = 10;
        h.cur_Num = 6;
        SetBox(view, 0, std::vector<int32_t>(static_cast<std::size_t>(c.box), 5));
        SetBox(view, 1, {9, 9});
        ASSERT_TRUE(UntilLoaded());
        EXPECT_EQ(h.cur_Num, 6 + c.loaded);
        EXPECT_EQ(h.curCoin(), 5 * c.loaded);
        EXPECT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), 5 * c.loaded);
        EXPECT_EQ(BoxSize(view, 0), static_cast<std::size_t>(c.left));
        EXPECT_EQ(view->GetFloorViewWithFloorID(0)->curCoin(), 5 * c.left);
        EXPECT_EQ(h.isFull, c.fullAfterFirst);
        // Past the axe floor: a carriage known to be full does not stop; one that became exactly
        // full stops, finds itself full and loads nothing.
        bool stopped = false;
        ASSERT_TRUE(test::StepUntil(
            [&] {
                stopped = stopped || h.spFollow->followSpeed() == 0;
                return h.spFollow->percent() < 0.55;
            },
            20 * 60));
        EXPECT_EQ(stopped, !c.fullAfterFirst);
        EXPECT_TRUE(h.isFull);
        EXPECT_EQ(BoxSize(view, 1), 2u);
        EXPECT_EQ(h.cur_Num, 10);
    }
}

TEST_F(CarriageTest, EmptyBoxesAndTheDepotWithNothingOnBoardDoNotStopTheCarriage) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Floor_Axe", 1}});
    Quiet(view);
    HorseMgr& h = Horse();
    bool stopped = false;
    ASSERT_TRUE(test::StepUntil(
        [&] {
            stopped = stopped || h.spFollow->followSpeed() == 0;
            return h.spFollow->percent() == 0.0;
        },
        30 * 60));
    EXPECT_FALSE(stopped);
}

TEST_F(CarriageTest, TheRouteEndWaitsThenTheCarriageReappearsAndLeavesASecondLater) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    Quiet(view);
    HorseMgr& h = Horse();
    ASSERT_EQ(h.GetHorseWaitTime(), 3);  // the horse table's wait at level 1
    ASSERT_TRUE(test::StepUntil([&] { return h.spFollow->percent() == 0.0; }, 30 * 60));
    const double arrived = engine::Time::time();
    ASSERT_TRUE(test::StepUntil([&] { return h.spFollow->percent() == 1.0; }, 10 * 60));
    EXPECT_NEAR(engine::Time::time() - arrived, 3.0, 2 * test::kFrame);
    EXPECT_EQ(h.spFollow->followSpeed(), 0.0f);
    ASSERT_TRUE(test::StepUntil([&] { return h.spFollow->followSpeed() > 0; }, 3 * 60));
    EXPECT_NEAR(engine::Time::time() - arrived, 4.0, 2 * test::kFrame);
    EXPECT_EQ(h.coStartMoveDelay, 0u);
}

TEST_F(CarriageTest, WithNoFloorTheCarriageDrivesOnceThenStandsAtTheStart) {
    FactoryView* view = ChainScene::Start();
    ASSERT_EQ(view->GetCurrentFloorCount(), 0);
    HorseMgr& h = Horse();
    ASSERT_TRUE(test::StepUntil([&] { return h.spFollow->percent() == 0.0; }, 30 * 60));
    ASSERT_TRUE(test::StepUntil([&] { return h.spFollow->percent() == 1.0; }, 10 * 60));
    test::StepSeconds(5.0f);
    EXPECT_EQ(h.spFollow->percent(), 1.0);
    EXPECT_EQ(h.spFollow->followSpeed(), 0.0f);
    // The first floor bought sets it going within a second.
    CurrencyMgr::Instance().SetCoin(1e6);
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{0}});
    test::StepSeconds(1.1f);
    EXPECT_GT(h.spFollow->followSpeed(), 0.0f);
}

TEST_F(CarriageTest, BoxesFillInTurnAndTheCapacityTextRoundsDown) {
    EXPECT_EQ(HorseMgr::Percent(1, 3), 33);
    EXPECT_EQ(HorseMgr::Percent(2, 3), 66);
    EXPECT_EQ(HorseMgr::Percent(3, 3), 100);
    EXPECT_EQ(HorseMgr::Percent(0, 0), 0);
    EXPECT_EQ(HorseMgr::BoxNumOf(6), 1);
    EXPECT_EQ(HorseMgr::BoxNumOf(7), 2);
    EXPECT_EQ(HorseMgr::BoxNumOf(14), 2);
    EXPECT_EQ(HorseMgr::BoxNumOf(15), 3);
    EXPECT_EQ(HorseMgr::CoinStep(49), 1);
    EXPECT_EQ(HorseMgr::CoinStep(120), 2);

    ChainScene::Start();
    HorseMgr& h = Horse();
    h.maxNum = 3;
    h.cur_Num = 1;
    h.FreshUI();
    EXPECT_EQ(h.txtProgress->text(), "33%");
    EXPECT_FLOAT_EQ(h.imgProgress->fillAmount(), 1.0f / 3.0f);

    // Capacity 30 in three boxes of ten.
    h.maxNum = 30;
    h.boxNum = 3;
    h.cur_Num = 7;
    h.FreshBox();
    EXPECT_TRUE(BoxShown(0));
    EXPECT_EQ(PiecesShown(0), 7);
    EXPECT_FALSE(BoxShown(1));
    EXPECT_TRUE(h.Pile(0)->parent()->gameObject()->GetComponent<engine::Animator>()->HasPlayed("BoxGet"));
    h.cur_Num = 10;
    h.FreshBox();
    EXPECT_TRUE(BoxShown(1));
    EXPECT_EQ(PiecesShown(0), 10);
    EXPECT_EQ(PiecesShown(1), 0);
    h.cur_Num = 25;
    h.FreshBox();
    EXPECT_TRUE(BoxShown(2));
    EXPECT_EQ(PiecesShown(1), 10);
    EXPECT_EQ(PiecesShown(2), 5);
    EXPECT_TRUE(PilePiece(2, 4)->gameObject()->activeSelf());
    EXPECT_FALSE(PilePiece(2, 5)->gameObject()->activeSelf());

    // Sold at the route's end with 15 on board: two boxes turn into coins.
    h.cur_Num = 15;
    h.FreshCoinBox();
    EXPECT_TRUE(h.coin1->gameObject()->activeSelf());
    EXPECT_TRUE(h.coin2->gameObject()->activeSelf());
    EXPECT_FALSE(h.coin3->gameObject()->activeSelf());
    EXPECT_FALSE(h.weapon1->gameObject()->activeSelf());
    EXPECT_TRUE(h.weapon3->gameObject()->activeSelf());
}

TEST_F(CarriageTest, TheDepotEmptiesTheBoxesFromTheTopDownAndPaysOnce) {
    struct Case {
        int max, boxes, onBoard;
        std::vector<int> emptiedAt;  // cargo left when coin piles 3, 2 and 1 are done
        int coinsThrown;
    };
    for (const Case& c : {Case{30, 3, 25, {20, 10, 0}, 25}, Case{120, 3, 120, {80, 40, 0}, 60}}) {
        SCOPED_TRACE(c.max);
        ChainScene::Start({{"Coin", std::string("0")}});
        HorseMgr& h = Horse();
        h.maxNum = c.max;
        h.boxNum = c.boxes;
        h.cur_Num = c.onBoard;
        h.SetCurCoin(777);
        h.FreshCoinBox();
        h.spFollow->SetFollowSpeed(0);
        h.coSpwanCoin = CoDelegator::Coroutine(h.CoStartSpawnCoin());

        std::vector<int> emptied;
        engine::Transform* piles[3] = {h.coin3, h.coin2, h.coin1};
        int next = 0, thrown = 1, last = h.cur_Num;  // the first coin leaves as the delivery starts
        while (h.coSpwanCoin != 0 && engine::Time::frameCount() < 100000) {
            test::StepFrames(1);
            // A pile is put away before the next box's first coin leaves, in the same frame.
            while (next < 3 && !piles[next]->gameObject()->activeSelf()) {
                emptied.push_back(last);
                ++next;
            }
            if (h.cur_Num < last) ++thrown;
            last = h.cur_Num;
        }
        EXPECT_EQ(emptied, c.emptiedAt);
        EXPECT_EQ(thrown, c.coinsThrown);
        EXPECT_EQ(CurrencyMgr::Instance().Coin(), 777);
        EXPECT_EQ(h.curCoin(), 0);
        EXPECT_EQ(LocalSave::GetInt("HorseTakeCoin", -1), 0);
        EXPECT_FLOAT_EQ(h.spFollow->followSpeed(), 2.5f);
        EXPECT_EQ(h.earnProxyList.size(), 1u);
        // The label retires two seconds later and leaves the list.
        test::StepSeconds(2.1f);
        EXPECT_TRUE(h.earnProxyList.empty());
    }
}

// A coin leaves every eight 60ths of a second whatever the frame step: a longer frame throws the
// coins due in it, so the delivery takes as long at 5 frames a second as at 60.
TEST_F(CarriageTest, TheDeliveryTakesTheSameTimeAtAnyFrameStep) {
    for (float dt : {test::kFrame, 1.0f / 30.0f, 0.2f}) {
        SCOPED_TRACE(dt);
        ChainScene::Start({{"Coin", std::string("0")}});
        HorseMgr& h = Horse();
        h.maxNum = 120;
        h.boxNum = 3;
        h.cur_Num = 120;  // a step of 2: 60 coins
        h.SetCurCoin(777);
        h.FreshCoinBox();
        h.spFollow->SetFollowSpeed(0);
        const double start = engine::Time::time();
        h.coSpwanCoin = CoDelegator::Coroutine(h.CoStartSpawnCoin());
        ASSERT_TRUE(test::StepUntil([&] { return h.coSpwanCoin == 0; }, 100 * 60, dt));
        EXPECT_NEAR(engine::Time::time() - start, 60 * 8 / 60.0, dt + 1e-4);
        EXPECT_EQ(CurrencyMgr::Instance().Coin(), 777);
        engine::ResetWorld();
    }
}

TEST_F(CarriageTest, ASecondDepotEntryDuringADeliveryStartsNoOther) {
    ChainScene::Start({{"Coin", std::string("0")}});
    HorseMgr& h = Horse();
    h.maxNum = 15;
    h.boxNum = 1;
    h.cur_Num = 12;
    h.SetCurCoin(300);
    h.FreshCoinBox();
    engine::Collider* depot = h.carriage->gameObject()->GetComponent<engine::Collider>();
    ASSERT_NE(depot, nullptr);
    test::StepFrames(1);  // the trigger fires inside a frame, with its frame time
    h.OnTrigger(*depot);
    const engine::RoutineHandle delivery = h.coSpwanCoin;
    ASSERT_NE(delivery, 0u);

    // One coin per pause of eight frames, each piece of cargo counted off once, one payout, though
    // the carriage touches the depot's trigger again two frames in.
    std::vector<int> throwFrames{0};  // the first coin leaves as the delivery starts
    int last = h.cur_Num;
    for (int frame = 1; frame <= 300 && h.coSpwanCoin != 0; ++frame) {
        test::StepFrames(1);
        if (frame == 2) {
            h.OnTrigger(*depot);
            EXPECT_EQ(h.coSpwanCoin, delivery);
        }
        if (h.cur_Num < last) throwFrames.push_back(frame);
        last = h.cur_Num;
    }
    test::StepFrames(30);
    EXPECT_EQ(throwFrames.size(), 12u);
    for (std::size_t i = 1; i < throwFrames.size(); ++i)
        EXPECT_GE(throwFrames[i] - throwFrames[i - 1], 7) << "coin " << i;
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 300);
    EXPECT_EQ(h.earnProxyList.size(), 1u) << "one earn label";
}

}  // namespace

namespace {

TEST_F(CarriageTest, AnUpgradeRaisesCapacityAndBoxesAtOnce) {
    ChainScene::Start({{"Carriage", 6}});
    HorseMgr& h = Horse();
    ASSERT_EQ(h.boxNum, 1);
    h.OnUpgrade();
    EXPECT_EQ(h.level(), 7);
    EXPECT_EQ(LocalSave::GetInt("Carriage", -1), 7);
    EXPECT_EQ(h.boxNum, 2);
    EXPECT_EQ(h.maxNum, h.GetHorseCarryNum());
    EXPECT_EQ(h.maxNum, 45);  // the horse table's load at level 7
}

}  // namespace
