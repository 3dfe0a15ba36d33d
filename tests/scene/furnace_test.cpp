// The melting furnace in the shipped factory: the melt countdown over the saved stock, ingots sent
// to the floors in turn, intake points in turn, and bodies and smoke by level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/spline/SplineFollower.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/LocalSave.h"
#include "model/CurrencyMgr.h"
#include "scene/FloorView.h"
#include "support/ChainScene.h"

using test::ChainScene;

namespace {

class FurnaceTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetWorld(); }
};

TEST_F(FurnaceTest, AnEmptyStockMakesNothingAndShowsNoProgress) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    ChainScene::StopMiner(view, 0);
    MeltInfo& slot = *view->meltingInfo->meltInfo;
    test::StepSeconds(3.0f);
    EXPECT_EQ(slot.Num(), 0);
    EXPECT_EQ(slot.curTime, 0.0f);
    EXPECT_EQ(slot.imgProgress->fillAmount(), 0.0f);
    EXPECT_FALSE(slot.smokeFX->IsPlaying());
    EXPECT_EQ(LocalSave::GetInt("MeltingNum", -1), 0);
    EXPECT_EQ(LocalSave::GetInt("MeltingLevel", -1), 1);
}

TEST_F(FurnaceTest, AStockOfThreeWithATwoSecondPeriodMeltsThreeIngotsTwoSecondsApart) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"MeltingNum", 3}});
    ChainScene::StopMiner(view, 0);
    MeltingInfo& furnace = *view->meltingInfo;
    MeltInfo& slot = *furnace.meltInfo;
    furnace.refMeltDic[furnace.level()] = 2.0f;
    EXPECT_EQ(slot.txtNum->text(), "3");

    // The ingots roll to the sword floor, which counts them (and starts forging with them).
    FloorView* sword = view->GetFloorViewWithFloorID(0);
    int received = 0, held = sword->getnum();
    const double start = engine::Time::time();
    std::vector<double> made;
    std::vector<std::string> texts;
    int last = slot.Num();
    for (int frame = 0; frame < 10 * 60; ++frame) {
        test::StepFrames(1);
        if (sword->getnum() > held) received += sword->getnum() - held;
        held = sword->getnum();
        if (slot.Num() < last) {
            made.push_back(engine::Time::time() - start);
            texts.push_back(slot.txtNum->text());
        }
        last = slot.Num();
    }
    ASSERT_EQ(made.size(), 3u);
    // The time beyond each period counts toward the next, so no ingot is more than a frame late.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(made[i], 2.0 * (i + 1), 1.5 * test::kFrame);
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(LocalSave::GetInt("MeltingNum", -1), 0);
    EXPECT_EQ(slot.curTime, 0.0f);
    EXPECT_EQ(received, 3);
}

TEST_F(FurnaceTest, IngotsTakeTheFloorsPathsInTurnAndANewFloorJoinsAtOnce) {
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"MeltingNum", 10}});
    ChainScene::StopMiner(view, 0);
    MeltInfo& slot = *view->meltingInfo->meltInfo;
    auto next = [&] {
        slot.ProduceIngot();
        for (std::size_t i = 0; i < view->spComList.size(); ++i)
            if (slot.spFollow->spline() == view->spComList[i]) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(next(), 0);
    // Each ingot starts at the furnace end of its path and rolls back toward the floor.
    EXPECT_EQ(slot.spFollow->percent(), 1.0);
    EXPECT_EQ(slot.spFollow->direction(), engine::SplineDirection::Backward);
    EXPECT_FLOAT_EQ(slot.spFollow->followSpeed(), 6.0f);
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 0);
    EXPECT_EQ(next(), 1);
    ASSERT_EQ(slot.index, 2);
    CurrencyMgr::Instance().SetCoin(1e6);
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{2}});  // the shield floor is bought
    ASSERT_EQ(view->GetCurrentFloorCount(), 3);
    EXPECT_EQ(next(), 2);
    EXPECT_EQ(next(), 0);
    EXPECT_EQ(slot.Num(), 4);
}

// A save with the axe floor bought and the sword floor not (edited by hand or damaged): the gap is
// logged once, the sword floor is the one offered, and every ingot rolls to a floor that is built.
TEST_F(FurnaceTest, AGapInTheSavedFloorsFeedsOnlyTheBuiltFloorsAndOffersTheMissingOne) {
    FactoryView* view = ChainScene::Start({{"Floor_Axe", 1}, {"Floor_Sword", 0}, {"MeltingNum", 20}});
    ChainScene::StopMiner(view, 0);
    ASSERT_EQ(view->GetCurrentFloorCount(), 1);
    std::size_t gaps = 0;
    for (const auto& line : engine::Log::Lines())
        gaps += line.text.find("The saved floors have a gap: \"Floor_Axe\" is 1 while \"Floor_Sword\" is 0") !=
                std::string::npos;
    EXPECT_EQ(gaps, 1u);
    EXPECT_EQ(view->ShownUnlockSign(), 0);

    // The axe floor holds what it receives (it would take a billion seconds to forge one).
    FloorView* axe = view->GetFloorViewWithFloorID(1);
    axe->floorInfo()->needTime = 1e9f;
    MeltInfo& slot = *view->meltingInfo->meltInfo;
    test::StepSeconds(45.0f);
    EXPECT_EQ(slot.Num(), 0);
    EXPECT_EQ(axe->getnum(), 20) << "every ingot reached the axe floor";

    // Bought, the sword floor joins the turns and the next sign is the shield's.
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{0}});
    ASSERT_EQ(view->GetCurrentFloorCount(), 2);
    EXPECT_EQ(view->ShownUnlockSign(), 2);
    slot.SetNum(4);
    slot.index = 0;
    std::vector<int> paths;
    for (int i = 0; i < 4; ++i) {
        slot.ProduceIngot();
        for (std::size_t p = 0; p < view->spComList.size(); ++p)
            if (slot.spFollow->spline() == view->spComList[p]) paths.push_back(static_cast<int>(p));
    }
    EXPECT_EQ(paths, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(gaps, 1u);
}

TEST_F(FurnaceTest, OreLandsOnTheIntakePointsInTurn) {
    FactoryView* view = ChainScene::Start();
    MeltingInfo& furnace = *view->meltingInfo;
    ASSERT_EQ(furnace.inPosList.size(), 3u);
    for (int i : {0, 1, 2, 0}) EXPECT_EQ(furnace.GetInPos(), furnace.inPosList[i]);
}

TEST_F(FurnaceTest, AnUpgradeAddsAnOreAndTheBodyFollowsEveryFiveLevels) {
    FactoryView* view = ChainScene::Start({{"MeltingLevel", 4}, {"MeltingNum", 2}});
    MeltingInfo& furnace = *view->meltingInfo;
    MeltInfo& slot = *furnace.meltInfo;
    engine::Transform* bodies = slot.melt;
    EXPECT_TRUE(bodies->GetChild(0)->gameObject()->activeSelf());
    slot.smokeFX->Play();
    engine::ParticleEffect* oldSmoke = slot.smokeFX;
    furnace.Upgrade();
    EXPECT_EQ(furnace.level(), 5);
    EXPECT_EQ(LocalSave::GetInt("MeltingLevel", -1), 5);
    EXPECT_EQ(slot.Num(), 3);
    EXPECT_EQ(LocalSave::GetInt("MeltingNum", -1), 3);
    EXPECT_FALSE(bodies->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(bodies->GetChild(1)->gameObject()->activeSelf());
    // The smoke moves to the new body and keeps playing.
    EXPECT_NE(slot.smokeFX, oldSmoke);
    EXPECT_FALSE(oldSmoke->IsPlaying());
    EXPECT_TRUE(slot.smokeFX->IsPlaying());
}

TEST_F(FurnaceTest, TheSmokeStaysForTwoSecondsAfterAnOreArrives) {
    FactoryView* view = ChainScene::Start();
    MeltingInfo& furnace = *view->meltingInfo;
    view->MeltStart();
    view->AddMeltNum();
    EXPECT_EQ(furnace.meltInfo->Num(), 1);
    EXPECT_TRUE(furnace.isIngot);
    EXPECT_TRUE(furnace.meltInfo->smokeFX->IsPlaying());
    // No floor: the ore stays in stock, and the window closes by itself.
    ASSERT_TRUE(test::StepUntil([&] { return !furnace.isIngot; }, 3 * 60));
    EXPECT_NEAR(engine::Time::time(), 2.0, 3 * test::kFrame);
    EXPECT_EQ(furnace.meltInfo->Num(), 1);
}

}  // namespace
