// The offers window: the tutorial's offers, the candidates by floor count and floor level, the
// quantities, the coin scaling, accepting and closing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/RefOrder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/WindowMgr.h"
#include "scene/FactoryViewMgr.h"
#include "ui/GameFixture.h"
#include "ui/OrderWindow.h"

namespace {

using test::Listener;

class OffersTest : public test::GameFixture {
protected:
    // Past the tutorial with the sword floor at `swordLevel` (and the axe floor at `axeLevel`).
    void BootWith(int level, int swordLevel, int axeLevel = 0) {
        Boot({{"IsOnTeach", int32_t{0}},
              {"Level", int32_t{level}},
              {"Floor_Sword", int32_t{swordLevel}},
              {"Floor_Axe", int32_t{axeLevel}}});
    }
    // Opens the offers for a slot as its add button does.
    OrderWindow& OpenOffers(int slot = 0) {
        WindowMgr::Instance().CloseWindow<OrderWindow>();
        SlotAt(slot).OnAddClick();
        return *OrderWindow::Instance();
    }
    static std::vector<OrderProxy*> Shown(OrderWindow& w) {
        std::vector<OrderProxy*> shown;
        for (auto& [index, offer] : w.orderDic)
            if (offer->itemGO->activeSelf()) shown.push_back(offer.get());
        return shown;
    }
    static std::set<int> Ids(const std::vector<const RefOrder*>& rows) {
        std::set<int> ids;
        for (const RefOrder* r : rows) ids.insert(r->orderID);
        return ids;
    }
    static std::set<int> Range(int from, int to) {
        std::set<int> ids;
        for (int i = from; i <= to; ++i) ids.insert(i);
        return ids;
    }
};

}  // namespace

TEST_F(OffersTest, TheTutorialOffersOrder100ForOneWeaponAndAcceptingItShowsTheRaiseHint) {
    Boot({});
    engine::Scene::Current()
        .FindPath("Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock")
        ->GetComponent<engine::Button>()
        ->Click();
    OrderWindow& w = OpenOffers();
    const std::vector<OrderProxy*> offers = Shown(w);
    ASSERT_EQ(offers.size(), 3u);
    for (OrderProxy* o : offers) {
        EXPECT_EQ(o->refOrder->orderID, 100);
        EXPECT_EQ(o->needNum, 1);
        EXPECT_EQ(o->txtNum->text(), "1");
        EXPECT_EQ(o->txtTitle->text(), "Purchase:Sword");
        EXPECT_EQ(o->txtContent->text(), "LV2 Sword x1");
        EXPECT_EQ(o->txtEXP->text(), "20");
        EXPECT_EQ(o->txtCoin->text(), "16");
        EXPECT_EQ(o->imgWeapon->spritePath(), "Atlas/UI/order/Sword-2");
        EXPECT_GE(o->buyer, 1);
        EXPECT_LE(o->buyer, 19);
        EXPECT_EQ(o->imgBuyer->spritePath(), "Atlas/UI/buyers/" + std::to_string(o->buyer));
    }
    Listener drops(SendType::GetWeapon);
    ASSERT_TRUE(offers[1]->btnAccept->Click());
    EXPECT_EQ(LocalSave::GetString("OrderId_0", "?"), "100,1,20,16");
    EXPECT_EQ(SlotAt(0).addOrderState, AddOrderState::InUse);
    EXPECT_TRUE(battle->isOnBattle);
    EXPECT_FALSE(w.hasOpen);
    EXPECT_TRUE(battle->imgUpFinger->gameObject()->activeSelf());
    EXPECT_EQ(drops.count, 2);
}

TEST_F(OffersTest, QuantitiesAreFiveToNineBelowLevelFourOrWhileABigOrderIsOpenElseElevenToTwentyNine) {
    auto quantities = [&](int openings) {
        std::set<int> seen;
        for (int i = 0; i < openings; ++i)
            for (OrderProxy* o : Shown(OpenOffers())) seen.insert(o->needNum);
        return seen;
    };
    BootWith(3, 1);
    EXPECT_EQ(quantities(60), Range(5, 9));
    BootWith(4, 1);
    const std::set<int> big = quantities(100);
    EXPECT_EQ(*big.begin(), 11);
    EXPECT_EQ(*big.rbegin(), 29);
    EXPECT_EQ(big.count(10), 0u);
    // Accepting one of those: small orders only until it is completed.
    OrderWindow& w = OpenOffers();
    OrderProxy* offer = Shown(w).front();
    const int need = offer->needNum;
    ASSERT_TRUE(offer->btnAccept->Click());
    EXPECT_TRUE(w.isGetMost());
    EXPECT_EQ(LocalSave::GetInt("GetMost", -1), 1);
    WindowMgr::Instance().CloseWindow<OrderWindow>();
    SlotAt(0).OnAddClick();  // in use: nothing opens
    EXPECT_FALSE(w.hasOpen);
    SlotAt(0).FreshNum(need);
    EXPECT_FALSE(w.isGetMost());
    // Big again, and the flag is kept across a restart while that order is open.
    test::StepSeconds(0.6f);
    ASSERT_TRUE(Shown(OpenOffers()).front()->btnAccept->Click());
    EXPECT_TRUE(w.isGetMost());
    Restart();
    EXPECT_TRUE(OrderWindow::Instance()->isGetMost());
    for (OrderProxy* o : Shown(OpenOffers(1))) EXPECT_LE(o->needNum, 9);
}

TEST_F(OffersTest, TheCoinRewardIsScaledInSinglePrecisionAndTruncated) {
    struct Case {
        int base, coin, asked, paid;
    };
    const Case cases[] = {{10, 500, 7, 350}, {10, 500, 9, 450}, {10, 500, 11, 550}, {3, 100, 5, 166}, {7, 123, 1, 17}};
    for (const Case& c : cases) {
        RefOrder row;
        row.needNum = c.base;
        row.GetCoin = c.coin;
        EXPECT_EQ(OrderProxy::ScaledCoin(c.asked, row), c.paid) << c.asked << " of " << c.base << " at " << c.coin;
    }
}

TEST_F(OffersTest, CandidatesLieOneOrTwoBoardLevelsAboveWhatTheirFloorMakes) {
    // Row level -> admitted, for floors of these levels.
    struct Case {
        int floor;
        std::set<int> levels;
    };
    const Case cases[] = {{0, {2, 3}},     {4, {2, 3}},     {5, {3, 4}},    {9, {3, 4}},   {10, {4, 5}},
                          {14, {4, 5}},    {15, {5, 6}},    {19, {5, 6}},   {20, {5, 6, 7}}};
    for (const Case& c : cases) {
        std::set<int> admitted;
        for (int level = 2; level <= 7; ++level) {
            RefOrder row;
            row.level = level;
            if (OrderWindow::IsCandidate(row, c.floor)) admitted.insert(level);
        }
        EXPECT_EQ(admitted, c.levels) << "floor level " << c.floor;
    }

    // The limit follows the number of floors bought: one floor, rows below 200.
    BootWith(5, 5);
    OrderWindow& one = OpenOffers();
    EXPECT_EQ(Ids(one.orderList), Range(104, 111));  // sword orders of levels 3 and 4
    // Two floors, rows below 300: the axe floor at level 1 adds its orders of levels 2 and 3.
    BootWith(5, 5, 1);
    OrderWindow& two = OpenOffers();
    std::set<int> expected = Range(104, 111);
    for (int id : Range(200, 207)) expected.insert(id);
    EXPECT_EQ(Ids(two.orderList), expected);
    // A top floor takes the orders of the top level.
    BootWith(5, 20);
    EXPECT_EQ(Ids(OpenOffers().orderList), Range(112, 115));
}

TEST_F(OffersTest, OffersShowDifferentRowsAndThoseNoCandidateFillsAreHidden) {
    BootWith(5, 5);
    for (int i = 0; i < 30; ++i) {
        std::set<int> ids;
        for (OrderProxy* o : Shown(OpenOffers())) ids.insert(o->refOrder->orderID);
        EXPECT_EQ(ids.size(), 3u);
    }
    // Two candidates for three offers.
    for (int id : Range(106, 111)) battle->refOrderDic.Erase(id);
    OrderWindow& w = OpenOffers();
    EXPECT_EQ(Ids(w.orderList), (std::set<int>{104, 105}));
    ASSERT_EQ(Shown(w).size(), 2u);
    OrderProxy* hidden = w.orderDic.Find(2)->get();
    EXPECT_FALSE(hidden->itemGO->activeSelf());
    hidden->OnAcceptClick();  // an unfilled offer accepts nothing
    EXPECT_TRUE(w.hasOpen);
    EXPECT_EQ(SlotAt(0).addOrderState, AddOrderState::Lock);
}

TEST_F(OffersTest, AcceptingStoresTheRecordBeforeTheSlotShowsItAndTheyAgree) {
    BootWith(5, 5);
    OrderWindow& w = OpenOffers();
    OrderProxy* offer = Shown(w)[2];
    struct Check {
        std::string stored;
        AddOrderState state = AddOrderState::Lock;
        void On(const MsgArgs&) {
            stored = LocalSave::GetString("OrderId_0", "");
            state = BattleWindow::Created()->Slot(0)->addOrderState;
        }
    } check;
    // Registered before the main screen's handler runs again: unregister and register it after.
    Send::UnregisterMsg(SendType::FreshAddOrder, {battle, &BattleWindow::FreshAddOrder});
    Send::RegisterMsg(SendType::FreshAddOrder, {&check, &Check::On});
    Send::RegisterMsg(SendType::FreshAddOrder, {battle, &BattleWindow::FreshAddOrder});
    const std::string record = OrderRecord{offer->refOrder->orderID, offer->needNum, offer->getEXP, offer->getCoin}.Text();
    ASSERT_TRUE(offer->btnAccept->Click());
    Send::UnregisterMsg(SendType::FreshAddOrder, {&check, &Check::On});
    EXPECT_EQ(check.stored, record);
    EXPECT_EQ(check.state, AddOrderState::Lock);  // the slot took it only afterwards
    AddOrderProxy& slot = SlotAt(0);
    const OrderRecord shown{slot.refOrder->orderID, slot.needNum, slot.getEXP, slot.getCoin};
    EXPECT_EQ(shown.Text(), record);
    EXPECT_EQ(slot.txtNum->text(), "0/" + std::to_string(offer->needNum));
    EXPECT_FALSE(w.hasOpen);
    EXPECT_TRUE(battle->isOnBattle);
    EXPECT_FALSE(battle->imgUpFinger->gameObject()->activeSelf());  // no tutorial, no hint
}
