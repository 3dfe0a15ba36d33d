/*
 * Runs the factory scene from saved values and checks how floors are bought, rebuilt, upgraded and
 * paid. A test hands its saved values to FactoryScene::Reset, calls Start, then clicks buy signs
 * or sends messages and reads the result from the view, the coins and LocalSave. The view manager,
 * the currency and the save are shared singletons, so the fixture resets the scene before each
 * test. Saved values have to be in place before Start, because that is when floors are built from
 * them; Restart shows what survives in the save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/RefFloorInfo.h"
#include "engine/analytics/Analytics.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/ObjectPool.h"
#include "framework/ToolMgr.h"
#include "model/FactoryInfo.h"
#include "model/FloorInfo.h"
#include "support/FactoryScene.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/FxEarnProxy.h"

using engine::GameObject;
using engine::Log;
using engine::LogLevel;
using test::FactoryScene;

namespace {

// Joined as kSign + index + kButton; the slashes sit at the end of the one and the start of the
// other, giving for sign 1 "Factory_1(Clone)/FloorUnlock/1/unlock-UI/capacity-4/imgBG/btnUnlock".
const char* const kSign = "Factory_1(Clone)/FloorUnlock/";
const char* const kButton = "/unlock-UI/capacity-4/imgBG/btnUnlock";

// The price is taken from the row of this kind at FloorLevel 0, so the tests follow the table when
// its numbers change. -1 means no such row, which is why a test checks for a positive price before
// using it.
int32_t UnlockPrice(BuildType kind) {
    for (const auto& [id, row] : RefFloorInfo::cacheMap)
        if (row->buildType == kind && row->FloorLevel == 0) return row->NeedCoin;
    return -1;
}

class FactoryViewTest : public ::testing::Test {
protected:
    // Starts with no saved floors, a new game. Tests that want floors call Reset again with their
    // own values before Start.
    void SetUp() override { FactoryScene::Reset(); }

    // Tells whether the button was found and took the click, not whether a floor was bought: a
    // click refused for lack of coins still returns true.
    static bool ClickSign(int index) {
        GameObject* o = FactoryScene::Find(kSign + std::to_string(index) + kButton);
        auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
        return button && button->Click();
    }
    // Finds hidden signs as well, which lets the tests read activeSelf on signs that are switched
    // off.
    static GameObject* Sign(int index) { return FactoryScene::Find(kSign + std::to_string(index)); }
    static std::string SignPrice(int index) {
        return FactoryScene::Find(kSign + std::to_string(index) + "/unlock-UI/capacity-4/imgBG/imgCoin/txtCoin")
            ->GetComponent<engine::Text3D>()
            ->text();
    }
    static std::size_t BuildEvents() {
        // Adding the comparison counts 1 for each event named "Build" and 0 for the others.
        std::size_t n = 0;
        for (const auto& e : engine::Analytics::Events()) n += e.name == "Build";
        return n;
    }
    static engine::Animator* ShowAnimator(const FloorView& v) {
        return v.Trans->GetChild(0)->gameObject()->GetComponent<engine::Animator>();
    }
};

TEST_F(FactoryViewTest, NewGameBuysTheSwordFloorThenRefusesTheAxeWithoutCoins) {
    FactoryView* view = FactoryScene::Start();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCurrentFloorCount(), 0);
    EXPECT_TRUE(FactoryViewMgr::Instance().isOnTeach());
    // The default of -1 tells a key that was never written from a saved 0 or 1.
    EXPECT_EQ(LocalSave::GetInt("IsOnTeach", -1), 1);
    EXPECT_EQ(view->ShownUnlockSign(), 0);
    for (int i = 1; i < 5; ++i) EXPECT_FALSE(Sign(i)->activeSelf());
    EXPECT_EQ(SignPrice(0), ToolMgr::Instance().ACNum(UnlockPrice(BuildType::Sword), false, 3));
    // The first floor costs nothing: its sign shows the table price, yet needMoney is 0 and the
    // purchase below goes through without coins being set.
    EXPECT_EQ(view->floorUnlockDic.Find(0)->get()->needMoney, 0);

    ASSERT_TRUE(ClickSign(0));
    ASSERT_EQ(view->GetCurrentFloorCount(), 1);
    FloorView* sword = view->GetFloorViewWithFloorID(0);
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->Trans->parent(), view->floorParent);
    EXPECT_EQ(sword->Trans->localPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(sword->itemGO->name(), "Floor(Clone)");
    // The floor objects share the name "Floor(Clone)", so the tag carries the kind, and it also
    // appears in the key of the saved ingot count.
    EXPECT_EQ(sword->itemGO->tag(), "Sword");
    EXPECT_EQ(LocalSave::GetInt("Floor_Sword", -1), 1);
    EXPECT_EQ(LocalSave::GetInt("Floor(Clone)_Sword_GetNum", -1), 0);  // written back at once
    EXPECT_TRUE(ShowAnimator(*sword)->HasPlayed("FloorShow"));
    EXPECT_FALSE(sword->beltAnim->HasPlayed("BeltOpen"));  // the first floor's belt needs no opening
    EXPECT_FALSE(Sign(0)->activeSelf());
    EXPECT_EQ(view->ShownUnlockSign(), 1);
    const int32_t axePrice = UnlockPrice(BuildType::Axe);
    ASSERT_GT(axePrice, 0);
    EXPECT_EQ(SignPrice(1), ToolMgr::Instance().ACNum(axePrice, false, 3));
    EXPECT_EQ(BuildEvents(), 1u);

    // Short of coins: the tip, and nothing else.
    CurrencyMgr::Instance().SetCoin(axePrice - 1);
    // One coin short is the nearest case that must be refused. Coins, floor count, sign, saved
    // level and Build events are then all checked for being unchanged.
    ASSERT_TRUE(ClickSign(1));
    ASSERT_NE(MsgTipWindow::Instance(), nullptr);
    EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), "Not Much Money");
    EXPECT_TRUE(MsgTipWindow::Instance()->hasOpen);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), axePrice - 1);
    EXPECT_EQ(view->GetCurrentFloorCount(), 1);
    EXPECT_TRUE(Sign(1)->activeSelf());
    // 0 rather than the default -1: the key of a floor not yet bought is already in the save.
    EXPECT_EQ(LocalSave::GetInt("Floor_Axe", -1), 0);
    EXPECT_EQ(BuildEvents(), 1u);

    // Exactly the price: bought, 0 left, and the second floor opens its belt as it appears.
    CurrencyMgr::Instance().SetCoin(axePrice);
    ASSERT_TRUE(ClickSign(1));
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), 0);
    FloorView* axe = view->GetFloorViewWithFloorID(1);
    ASSERT_NE(axe, nullptr);
    // Floors stand 5 units apart along -x, so floor 1 is at -5 and floor 2 at -10.
    EXPECT_EQ(axe->Trans->localPosition(), (engine::Vec3{-5, 0, 0}));
    EXPECT_TRUE(axe->beltAnim->HasPlayed("BeltOpen"));
    EXPECT_TRUE(ShowAnimator(*axe)->HasPlayed("FloorShow"));
    EXPECT_EQ(ShowAnimator(*sword)->playCount(), 1u);  // the first floor is left alone
    EXPECT_EQ(view->ShownUnlockSign(), 2);
    EXPECT_EQ(BuildEvents(), 2u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(FactoryViewTest, ASavedGameBuildsItsFloorsQuietlyInPlace) {
    FactoryScene::Reset({{"Floor_Sword", 3}, {"Floor_Axe", 1}, {"Floor_Shield", 7}});
    FactoryView* view = FactoryScene::Start();
    ASSERT_EQ(view->GetCurrentFloorCount(), 3);
    const float xs[] = {0, -5, -10};
    for (int i = 0; i < 3; ++i) {
        FloorView* v = view->GetFloorViewWithFloorID(i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->Trans->localPosition(), (engine::Vec3{xs[i], 0, 0}));
        // The comparison above cannot see the difference, because -0.0 == 0.0. A position worked
        // out as 0 * -5 would give -0.0, so the sign bit is checked on its own.
        EXPECT_EQ(std::signbit(v->Trans->localPosition().x), i > 0) << i;  // the first at +0: scripts read it as text
        EXPECT_EQ(v->Trans->parent()->gameObject()->name(), "Floor");
        // Neither animation may play for floors restored from the save; FloorShow belongs to a
        // purchase made during play.
        EXPECT_FALSE(ShowAnimator(*v)->HasPlayed("FloorShow"));
        EXPECT_FALSE(v->beltAnim->HasPlayed("BeltOpen"));
        EXPECT_EQ(v->State(), ItemState::InUse);
    }
    EXPECT_EQ(view->GetFloorViewWithFloorID(2)->level, 7);
    EXPECT_EQ(view->ShownUnlockSign(), 3);
    // With three floors built, true gives the position of the first and false that of the last, at
    // x = -10.
    EXPECT_EQ(view->GetFloorPos(true), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(view->GetFloorPos(false), (engine::Vec3{-10, 0, 0}));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(FactoryViewTest, AllFloorsBoughtShowsNoSign) {
    FactoryScene::Reset({{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"Floor_Shield", 1}, {"Floor_Dagger", 1}});
    FactoryView* view = FactoryScene::Start();
    EXPECT_EQ(view->ShownUnlockSign(), 4);
    // Exactly the price of the last floor, so the purchase passes at the limit.
    CurrencyMgr::Instance().SetCoin(UnlockPrice(BuildType::Ring));
    ASSERT_TRUE(ClickSign(4));
    EXPECT_EQ(view->GetCurrentFloorCount(), 5);
    EXPECT_EQ(view->ShownUnlockSign(), -1);
    // A later upgrade of any floor shows no sign either.
    CurrencyMgr::Instance().SetCoin(1e9);
    // Coins are plentiful at this point, so a sign left hidden cannot be put down to a lack of
    // money.
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{2}});
    EXPECT_EQ(view->ShownUnlockSign(), -1);
    EXPECT_EQ(FactoryScene::Restart()->ShownUnlockSign(), -1);
}

TEST_F(FactoryViewTest, UpgradesRefreshTheFloor) {
    // Level 4 is the last of tier 0, so one upgrade to level 5 changes house and shop sign
    // together.
    FactoryScene::Reset({{"Floor_Sword", 4}});
    FactoryView* view = FactoryScene::Start();
    FloorView* sword = view->GetFloorViewWithFloorID(0);
    EXPECT_EQ(sword->weapon->gameObject()->name(), "Sword-LV0");
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{0}});
    EXPECT_EQ(sword->level, 5);
    EXPECT_EQ(sword->weapon->gameObject()->name(), "Sword-LV1");
    // Showing the new sign is not enough: the one of the old tier has to be switched off, or both
    // would be visible.
    EXPECT_FALSE(sword->Trans->Find("House/ShopSign/Sword-LV0")->gameObject()->activeSelf());
    EXPECT_TRUE(sword->house->GetChild(1)->gameObject()->activeSelf());
    EXPECT_EQ(view->GetCurrentFloorCount(), 1);  // an upgrade builds nothing

    // Kinds without a controller here change nothing, with one argument or two.
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Carriage});
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Axe, int32_t{0}});
    EXPECT_EQ(sword->level, 5);
}

TEST_F(FactoryViewTest, WeaponBoxListsMatchFloorsByTransform) {
    FactoryScene::Reset({{"Floor_Sword", 1}, {"Floor_Axe", 1}});
    FactoryView* view = FactoryScene::Start();
    FactoryViewMgr& mgr = FactoryViewMgr::Instance();
    FloorView* axe = view->GetFloorViewWithFloorID(1);
    // An empty optional means that the transform belongs to no floor, as with the factory's own or
    // null. A floor with an empty box gives a list without entries instead.
    EXPECT_FALSE(mgr.GetWeaponBoxList(view->Trans).has_value());
    EXPECT_FALSE(mgr.GetWeaponBoxList(nullptr).has_value());
    ASSERT_TRUE(mgr.GetWeaponBoxList(axe->Trans).has_value());
    EXPECT_TRUE(mgr.GetWeaponBoxList(axe->Trans)->empty());

    mgr.SetWeaponBoxList(axe->Trans, {7, 8});
    EXPECT_EQ(*mgr.GetWeaponBoxList(axe->Trans), (std::vector<int32_t>{7, 8}));
    // Setting the list also recomputes the coins in the box, 7 + 8 = 15, and saves them under the
    // key of that kind.
    EXPECT_EQ(axe->curCoin(), 15);
    EXPECT_EQ(LocalSave::GetInt("TakeCoinAxe", -1), 15);
    EXPECT_TRUE(view->GetFloorViewWithFloorID(0)->gainList.empty());
    EXPECT_EQ(mgr.GetGetCurrentFloorCount(), 2);
    ASSERT_NE(mgr.GetSpLine(), nullptr);
    // There are five ingot paths even with two floors built; they come with the factory, not with
    // the floors.
    EXPECT_EQ(mgr.GetSpLine()->size(), 5u);
    EXPECT_EQ(mgr.GetHorseLine(), view->horseLine);
}

TEST_F(FactoryViewTest, EarnedCoinsFloatOverTheirFloor) {
    FactoryScene::Reset({{"Floor_Sword", 1}});
    FactoryView* view = FactoryScene::Start();
    FloorView* sword = view->GetFloorViewWithFloorID(0);
    Send::SendMsg(SendType::FloorEarnCoin, MsgArgs{int32_t{3}, int32_t{9}});  // no such floor view
    EXPECT_TRUE(sword->earnProxyList.empty());
    Send::SendMsg(SendType::FloorEarnCoin, MsgArgs{int32_t{0}, int32_t{5}});
    ASSERT_EQ(sword->earnProxyList.size(), 1u);
    FxEarnProxy* label = sword->earnProxyList[0];
    EXPECT_EQ(label->txtEarn->text(), "+" + ToolMgr::Instance().ACNumToRound(5, 3));
    const engine::Vec3 at = label->transform()->position(), earn = sword->earnPos->position();
    // The label may be shifted sideways by up to 0.25 from the earn position, while y and z have
    // to match it exactly.
    EXPECT_LE(std::fabs(at.x - earn.x), 0.25f);
    EXPECT_EQ(at.y, earn.y);
    EXPECT_EQ(at.z, earn.z);
    EXPECT_TRUE(label->gameObject()->activeSelf());

    // Each label retires two seconds after it showed: back in its pool and out of the floor's list.
    test::StepSeconds(1.0f);
    Send::SendMsg(SendType::FloorEarnCoin, MsgArgs{int32_t{0}, int32_t{7}});
    ASSERT_EQ(sword->earnProxyList.size(), 2u);
    FxEarnProxy* second = sword->earnProxyList[1];
    // The first label is now 2.1 seconds old and past its limit, the second 1.1 seconds old and
    // still showing.
    test::StepSeconds(1.1f);
    EXPECT_FALSE(label->gameObject()->activeSelf());
    EXPECT_EQ(sword->earnProxyList, std::vector<FxEarnProxy*>{second});
    // Hiding a label before its time has to take it off the list as well.
    sword->HideEarn(second);
    EXPECT_TRUE(sword->earnProxyList.empty());
}

TEST_F(FactoryViewTest, WithoutAFactoryNothingIsBuiltAndHandlersDoNothing) {
    FactoryScene::Reset();
    // The table has its title and column names but no rows, so Start finds no factory to build. It
    // has to be put in place after Reset and before Start.
    engine::Resources::AddText("refdata/floor", "floors\nFloorId\tFactoryId\tFloorType\tUnLockTime\n");
    EXPECT_EQ(FactoryScene::Start(), nullptr);
    FactoryViewMgr& mgr = FactoryViewMgr::Instance();
    // The messages and Update reach a manager that has no view, so each handler has to cope with
    // null; the getters then answer 0 or null.
    Send::SendMsg(SendType::OnFloorUnlock);
    Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{BuildType::Mine});
    Send::SendMsg(SendType::CoinChange, MsgArgs{1.0});
    mgr.Update();
    EXPECT_EQ(mgr.GetGetCurrentFloorCount(), 0);
    EXPECT_EQ(mgr.GetHorseLine(), nullptr);
    EXPECT_EQ(mgr.GetSpLine(), nullptr);
    EXPECT_EQ(FactoryScene::Find("Factory_1(Clone)"), nullptr);
}

TEST_F(FactoryViewTest, TheTutorialFlagIsKeptAcrossRestarts) {
    FactoryScene::Start();
    // A new game starts with the flag on, so finding it off after the restart shows that it was
    // read back from the save.
    FactoryViewMgr::Instance().SetIsOnTeach(false);
    FactoryScene::Restart();
    EXPECT_FALSE(FactoryViewMgr::Instance().isOnTeach());
    EXPECT_EQ(LocalSave::GetInt("IsOnTeach", -1), 0);
}

TEST(FloorUnlockProxyTest, FloorNumbersOfKinds) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FloorUnlockProxy::GetFloorID(static_cast<FloorType>(i)), i);
    // The kind without a floor gives -1, which cannot be mistaken for floor 0.
    EXPECT_EQ(FloorUnlockProxy::GetFloorID(FloorType::empty), -1);
}

}  // namespace
