// The tutorial played from a new game as a player plays it, with the pointer on the board, and the
// first real order after it, across a restart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RefOrder.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryViewMgr.h"
#include "ui/GameFixture.h"
#include "ui/GetWindow.h"
#include "ui/OrderWindow.h"

namespace {

class TutorialTest : public test::GameFixture {
protected:
    void SetUp() override { Boot({}); }

    static void Click(const std::string& path) {
        engine::GameObject* o = engine::Scene::Current().FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->GetComponent<engine::Button>()->Click()) << path;
        test::StepFrames(1);
    }
    static bool IsOpen(const std::string& name) {
        const auto& open = WindowMgr::Instance().openList;
        return std::find(open.begin(), open.end(), name) != open.end();
    }
    WeaponInfo* FreeWeaponAt(const engine::Transform* item) const {
        for (WeaponInfo* w : battle->weaponList)
            if (w->trans == item) return w;
        return nullptr;
    }
    // As a player does: two free weapons of the kind resting at the same level below the one the
    // order takes are dragged together, the lowest level first. False when there is no such pair.
    bool MergeOnce(FloorType kind, int belowLevel) {
        for (int level = 0; level < belowLevel; ++level) {
            std::vector<WeaponInfo*> pair;
            for (WeaponInfo* w : battle->weaponList)
                if (w->floorType == kind && w->level == level &&
                    w->itemGO->GetComponent<engine::Rigidbody>()->speed() < 1 && pair.size() < 2)
                    pair.push_back(w);
            if (pair.size() == 2) {
                Drag(ScreenOf(pair[0]), ScreenOf(pair[1]));
                return true;
            }
        }
        return false;
    }
    // Plays the board until the slot's order is complete or `seconds` have passed.
    bool PlayOrder(AddOrderProxy& slot, float seconds) {
        const FloorType kind = slot.needType;
        const int boardLevel = slot.refOrder->level - 1;
        return test::StepUntil(
            [&] {
                if (slot.addOrderState != AddOrderState::InUse) return true;
                MergeOnce(kind, boardLevel);
                return false;
            },
            static_cast<int>(seconds * 60));
    }
};

}  // namespace

TEST_F(TutorialTest, FromANewGameToTheEndOfTheTutorialAndTheFirstRealOrderAcrossARestart) {
    const std::string slot0 = "Win_BattleWindow/Root/OrderBG/imgOrderBG/0/btnAdd";
    // The opening points at the upgrade button; buying the sword floor points at slot 0.
    EXPECT_TRUE(battle->upgradeFinger->gameObject()->activeSelf());
    Click("Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock");
    ASSERT_EQ(FactoryViewMgr::Instance().GetGetCurrentFloorCount(), 1);
    AddOrderProxy& slot = SlotAt(0);
    EXPECT_TRUE(slot.finger->gameObject()->activeSelf());
    // Slot 0 opens the offers: order 100 for one sword.
    Click(slot0);
    ASSERT_TRUE(IsOpen("OrderWindow"));
    EXPECT_FALSE(slot.finger->gameObject()->activeSelf());
    Click("Win_OrderWindow/Root/background/Order/0/btnAccept");
    EXPECT_FALSE(IsOpen("OrderWindow"));
    ASSERT_EQ(slot.addOrderState, AddOrderState::InUse);
    EXPECT_EQ(slot.refOrder->orderID, 100);
    // The toggle's hint; two level-0 swords drop for the demonstration.
    EXPECT_TRUE(battle->imgUpFinger->gameObject()->activeSelf());
    EXPECT_EQ(battle->weaponList.size(), 2u);
    Click("Win_BattleWindow/Root/OrderBG/btnUP");
    EXPECT_FALSE(battle->imgUpFinger->gameObject()->activeSelf());
    test::StepSeconds(1.6f);
    // Raised: the drag hint glides between the two swords.
    ASSERT_TRUE(battle->isShowFinger);
    ASSERT_NE(battle->fingerStartPos, nullptr);
    ASSERT_NE(battle->fingerMovePos, nullptr);
    EXPECT_TRUE(battle->imgFinger->gameObject()->activeSelf());
    WeaponInfo* first = FreeWeaponAt(battle->fingerStartPos);
    WeaponInfo* second = FreeWeaponAt(battle->fingerMovePos);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    // One sword dragged onto the other: a level-1 sword, which flies to the order.
    const double coins = CurrencyMgr::Instance().Coin();
    Drag(ScreenOf(first), ScreenOf(second));
    EXPECT_EQ(slot.WeaponNum, 1);
    ASSERT_TRUE(test::StepUntil([&] { return !FactoryViewMgr::Instance().isOnTeach(); }, 600));
    EXPECT_TRUE(IsOpen("GetWindow"));
    EXPECT_EQ(GetWindow::Instance()->txtCoin->text(), "16");
    EXPECT_EQ(GetWindow::Instance()->txtEXP->text(), "20");
    test::StepSeconds(1);
    EXPECT_EQ(CurrencyMgr::Instance().Coin() - coins >= 16, true);  // the floor's sales may add more
    EXPECT_FLOAT_EQ(battle->exp(), 20);
    EXPECT_EQ(LocalSave::GetString("OrderId_0", "?"), "");
    EXPECT_EQ(LocalSave::GetInt("OrderId_0GetNum", -1), 0);
    EXPECT_EQ(LocalSave::GetInt("IsOnTeach", -1), 0);
    // Slot 0's hint again; the drag hint is gone for good.
    EXPECT_TRUE(slot.finger->gameObject()->activeSelf());
    EXPECT_FALSE(battle->imgFinger->gameObject()->activeSelf());
    Click("Win_GetWindow/Root/btnClose");
    EXPECT_FALSE(IsOpen("GetWindow"));

    // A real order: sword orders of levels 2 and 3 for 5 to 9 weapons.
    Click(slot0);
    ASSERT_TRUE(IsOpen("OrderWindow"));
    Click("Win_OrderWindow/Root/background/Order/0/btnAccept");
    ASSERT_EQ(slot.addOrderState, AddOrderState::InUse);
    const int id = slot.refOrder->orderID;
    const int need = slot.needNum;
    EXPECT_GE(need, 5);
    EXPECT_LE(need, 9);
    // Played until half of it is delivered, then the game ends.
    ASSERT_TRUE(test::StepUntil(
        [&] {
            if (slot.getNum() * 2 >= need) return true;
            MergeOnce(FloorType::Sword, slot.refOrder->level - 1);
            return false;
        },
        60 * 600));
    const int delivered = slot.getNum();
    const std::string record = LocalSave::GetString("OrderId_0", "");
    Restart();
    AddOrderProxy& again = SlotAt(0);
    EXPECT_EQ(LocalSave::GetString("OrderId_0", ""), record);
    EXPECT_EQ(again.getNum(), delivered);
    EXPECT_EQ(again.WeaponNum, delivered);
    EXPECT_EQ(again.refOrder->orderID, id);
    EXPECT_EQ(again.txtNum->text(), std::to_string(delivered) + "/" + std::to_string(need));
    // The board starts empty; the rest is delivered and the order completes exactly once.
    EXPECT_TRUE(battle->weaponList.empty());
    RaiseStrip();
    test::Listener finishes(SendType::FinishCheck);
    ASSERT_TRUE(PlayOrder(again, 900));
    EXPECT_EQ(finishes.count, 1);
    EXPECT_TRUE(IsOpen("GetWindow"));
    EXPECT_EQ(LocalSave::GetString("OrderId_0", "?"), "");
    test::StepSeconds(5);
    EXPECT_EQ(again.getNum(), 0);
    EXPECT_EQ(LocalSave::GetInt("OrderId_0GetNum", -1), 0);
}
