// Order slots: opening by level, the add and lock buttons, putting an order in, deliveries and
// completion with its rewards, floor upgrades that make an order unnecessary, restarts, damaged
// records, and slot 0's tutorial hint.
#include <gtest/gtest.h>

#include <string>

#include "data/RefOrder.h"
#include "engine/analytics/Analytics.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/MsgTipWindow.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryViewMgr.h"
#include "ui/GameFixture.h"
#include "ui/GetWindow.h"
#include "ui/OrderWindow.h"

namespace {

using test::Listener;

class OrdersTest : public test::GameFixture {
protected:
    // A null component counts as not shown, so a true result also proves that the component was
    // bound. It reads the object's own flag and does not ask about its parents.
    static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeSelf(); }
    static bool IsOpen(const std::string& name) {
        const auto& open = WindowMgr::Instance().openList;
        return std::find(open.begin(), open.end(), name) != open.end();
    }
    // Reads the text whether or not the message window is open; a test that cares about the window
    // itself has to ask IsOpen.
    static std::string Tip() { return MsgTipWindow::Instance()->txtTitle->text(); }
    // The sword floor bought, as a player buys it through its sign.
    static void BuySwordFloor() {
        engine::Transform* button = engine::Scene::Current()
                                        .FindPath("Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock")
                                        ->transform();
        // A failed ASSERT_TRUE leaves only this helper, not the test that called it, so the caller
        // asserts the floor count before it relies on the floor.
        ASSERT_TRUE(button->gameObject()->GetComponent<engine::Button>()->Click());
    }
};

}  // namespace

TEST_F(OrdersTest, SlotsOpenByLevelAndShowTheirLocksUntilThen) {
    ASSERT_EQ(battle->orderDic.size(), 5u);
    AddOrderProxy& first = SlotAt(0);
    EXPECT_TRUE(Shown(first.btnAdd));
    EXPECT_FALSE(Shown(first.btnLock));
    EXPECT_FALSE(Shown(first.imgNum));
    EXPECT_FALSE(Shown(first.imgOrder));
    EXPECT_EQ(first.addOrderState, AddOrderState::Lock);  // opened, but the state stays until an order
    const char* labels[] = {"LV0", "LV3", "LV8", "LV15", "LV25"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(SlotAt(i).txtLock->text(), labels[i]);
        EXPECT_EQ(SlotAt(i).index, i);
        EXPECT_EQ(SlotAt(i).needType, FloorType::empty);
        // Slot 0 needs level 0 and was checked as open above. The other four must show the lock
        // and hide the add button.
        if (i > 0) {
            EXPECT_TRUE(Shown(SlotAt(i).btnLock)) << i;
            EXPECT_FALSE(Shown(SlotAt(i).btnAdd)) << i;
        }
    }
    // Level 3 is reached inside the counting step: slot 1 opens there, slot 2 does not.
    Send::SendMsg(SendType::AddEXP, MsgArgs{79.0f + 109.0f + 1.0f});
    // The experience is counted in over several frames, so the level is read only after this wait.
    // It is asserted first because the slot checks that follow depend on level 3.
    test::StepSeconds(0.5f);
    ASSERT_EQ(battle->Level(), 3);
    EXPECT_TRUE(Shown(SlotAt(1).btnAdd));
    EXPECT_FALSE(Shown(SlotAt(1).btnLock));
    EXPECT_TRUE(Shown(SlotAt(2).btnLock));
    // Opening at a stored level opens the slots up to it.
    LocalSave::SetInt("Level", 8);
    // The level is stored before the restart because the slots take it up while the game starts.
    // Level 8 equals the label of slot 2, so the limit is inclusive; slot 3 needs 15 and stays
    // locked.
    Restart();
    EXPECT_TRUE(Shown(SlotAt(2).btnAdd));
    EXPECT_TRUE(Shown(SlotAt(3).btnLock));
}

TEST_F(OrdersTest, TheAddButtonOpensTheOffersOnlyOnceAFloorIsBoughtAndTheLockSaysSo) {
    AddOrderProxy& slot = SlotAt(0);
    // The add button is visible from the start, but with no floor bought a press gives only the
    // message. A locked slot's button gives the same text.
    ASSERT_TRUE(slot.btnAdd->Click());
    EXPECT_EQ(Tip(), "Not Unlocked");
    EXPECT_FALSE(IsOpen("OrderWindow"));
    ASSERT_TRUE(SlotAt(3).btnLock->Click());
    EXPECT_EQ(Tip(), "Not Unlocked");

    CurrencyMgr::Instance().SetCoin(1000);
    BuySwordFloor();
    ASSERT_EQ(FactoryViewMgr::Instance().GetGetCurrentFloorCount(), 1);
    ASSERT_TRUE(slot.btnAdd->Click());
    EXPECT_TRUE(IsOpen("OrderWindow"));
    // The board takes no picks while the offers are open, and the window keeps the index of the
    // slot whose button was pressed.
    EXPECT_FALSE(battle->isOnBattle);
    EXPECT_EQ(OrderWindow::Instance()->addOrderIndex, 0);
    // Closing without an order leaves the slot free and the board taking picks again.
    ASSERT_TRUE(OrderWindow::Instance()->btnClose->Click());
    EXPECT_FALSE(IsOpen("OrderWindow"));
    EXPECT_TRUE(battle->isOnBattle);
    EXPECT_EQ(slot.addOrderState, AddOrderState::Lock);
    EXPECT_TRUE(Shown(slot.btnAdd));

    Accept(0, 104, 5, 16, 480);
    WindowMgr::Instance().CloseWindow<MsgTipWindow>();
    // The add button is hidden while in use; pressed anyway (as a script may), it says so.
    slot.btnAdd->gameObject()->SetActive(true);
    ASSERT_TRUE(slot.btnAdd->Click());
    EXPECT_EQ(Tip(), "In Use");
    EXPECT_FALSE(IsOpen("OrderWindow"));
}

TEST_F(OrdersTest, AnOrderIsDeliveredOneWeaponAtATimeAndPaysWithTheRewardWindow) {
    // Slot 1 opens at level 3, so the level is stored and the game restarted before the order is
    // put there.
    LocalSave::SetInt("Level", 3);
    Restart();
    // Emptied here so that the last event read further down can only come from this order.
    engine::Analytics::Reset();
    // After the slot index come the order number, the need, the experience and the coins; these
    // four are stored in the same order as one comma-separated record.
    AddOrderProxy& slot = Accept(1, 105, 7, 20, 350);
    EXPECT_EQ(LocalSave::GetString("OrderId_1", "?"), "105,7,20,350");
    EXPECT_EQ(slot.addOrderState, AddOrderState::InUse);
    EXPECT_EQ(slot.needType, FloorType::Sword);
    EXPECT_EQ(slot.txtNum->text(), "0/7");
    EXPECT_EQ(slot.imgOrder->spritePath(), "Atlas/UI/order/Sword-3");
    EXPECT_TRUE(Shown(slot.imgOrder));
    EXPECT_TRUE(Shown(slot.imgNum));
    EXPECT_FALSE(Shown(slot.btnAdd));

    // Listening starts once the order is in, so the counts below belong to the deliveries and the
    // completion alone.
    Listener fx(SendType::PlayFX), exp(SendType::AddEXP), finish(SendType::FinishCheck);
    // Stops one short of the need of 7. Each delivery updates both the text and the stored count,
    // so a restart between two deliveries keeps the progress.
    for (int i = 1; i <= 6; ++i) {
        slot.FreshNum(1);
        EXPECT_EQ(slot.txtNum->text(), std::to_string(i) + "/7");
        EXPECT_EQ(LocalSave::GetInt("OrderId_1GetNum", -1), i);
    }
    EXPECT_EQ(slot.numAnim->playCount(), 6u);  // one "NumAdd" per delivery
    EXPECT_EQ(slot.numAnim->currentState(), "NumAdd");
    EXPECT_FALSE(IsOpen("GetWindow"));
    // Taken before the last delivery, because the coins are paid later than the experience and
    // both moments are compared with this balance.
    const double coins = CurrencyMgr::Instance().Coin();
    slot.FreshNum(1);
    // The reward window shows the order's coins and experience; the bar starts; the board is told.
    ASSERT_TRUE(IsOpen("GetWindow"));
    EXPECT_EQ(GetWindow::Instance()->txtCoin->text(), "350");
    EXPECT_EQ(GetWindow::Instance()->txtEXP->text(), "20");
    EXPECT_EQ(exp.count, 1);
    EXPECT_EQ(std::any_cast<float>(exp.args[0][0]), 20.0f);
    ASSERT_EQ(finish.count, 1);
    // The board is told the kind and level of the finished order, here Sword and 3. any_cast needs
    // the exact type that was sent, so an argument of another number type would throw.
    EXPECT_EQ(std::any_cast<FloorType>(finish.args[0][0]), FloorType::Sword);
    EXPECT_EQ(std::any_cast<int32_t>(finish.args[0][1]), 3);
    ASSERT_EQ(fx.count, 1);
    EXPECT_EQ(std::any_cast<std::string>(fx.args[0][0]), "EXP");
    // The defaults "?" and -1 differ from the cleared values, so this shows that an empty record
    // and a zero count are stored. Both are already cleared while the coins are still due.
    EXPECT_EQ(LocalSave::GetString("OrderId_1", "?"), "");
    EXPECT_EQ(LocalSave::GetInt("OrderId_1GetNum", -1), 0);
    // A slot that has completed an order is CanUse, while one that never held an order stays at
    // Lock even when it is open; both are free.
    EXPECT_EQ(slot.addOrderState, AddOrderState::CanUse);
    EXPECT_EQ(slot.needType, FloorType::empty);
    ASSERT_FALSE(engine::Analytics::Events().empty());
    const auto& event = engine::Analytics::Events().back();
    EXPECT_EQ(event.name, "OrderFinish");
    ASSERT_EQ(event.properties.size(), 1u);
    EXPECT_EQ(event.properties[0].first, "Sword");
    EXPECT_EQ(event.properties[0].second, "Coin_350_Exp_20");
    // Half a second later: the coins, their burst at the slot, and the add button back.
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins);
    EXPECT_TRUE(Shown(slot.imgOrder));
    // 0.45 s is just short of the half second and 0.55 s in total is just past it, so the two
    // steps bracket the payment.
    test::StepSeconds(0.45f);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins);
    test::StepSeconds(0.1f);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + 350);
    ASSERT_EQ(fx.count, 2);
    EXPECT_EQ(std::any_cast<std::string>(fx.args[1][0]), "Coin");
    EXPECT_FALSE(Shown(slot.imgOrder));
    EXPECT_FALSE(Shown(slot.imgNum));
    EXPECT_TRUE(Shown(slot.btnAdd));
    // The reward window's button closes it.
    ASSERT_TRUE(GetWindow::Instance()->btnClose->Click());
    EXPECT_FALSE(IsOpen("GetWindow"));
}

TEST_F(OrdersTest, OnlyACountExactlyAtTheNeedCompletes) {
    AddOrderProxy& slot = Accept(0, 104, 5, 16, 480);
    // Completion tests for equality: the count goes from 4 to 6, never equals the need of 5, and
    // the order stays open. Whoever delivers more than one at a time must land exactly on the
    // need.
    slot.FreshNum(4);
    slot.FreshNum(2);
    EXPECT_EQ(slot.getNum(), 6);
    EXPECT_EQ(slot.addOrderState, AddOrderState::InUse);
    EXPECT_FALSE(IsOpen("GetWindow"));
}

TEST_F(OrdersTest, AHalfDoneOrderSurvivesARestartAndTheBoardPromisesOnlyTheRest) {
    LocalSave::SetInt("Level", 3);
    Restart();
    Accept(1, 105, 7, 20, 350);
    for (int i = 0; i < 3; ++i) SlotAt(1).FreshNum(1);
    Restart();
    AddOrderProxy& slot = SlotAt(1);
    EXPECT_EQ(slot.addOrderState, AddOrderState::InUse);
    EXPECT_EQ(slot.txtNum->text(), "3/7");
    EXPECT_EQ(slot.getNum(), 3);
    // WeaponNum counts delivered and promised weapons together. After the restart it is the 3
    // delivered; the four drops accepted below bring it to 3 + 4 = 7, and the fifth stays in
    // weaponList.
    EXPECT_EQ(slot.WeaponNum, 3);
    ASSERT_NE(slot.refOrder, nullptr);
    EXPECT_EQ(slot.refOrder->orderID, 105);
    // Level-2 swords (board level 2 makes order level 3): only four are promised, the fifth waits.
    for (int c = 0; c < 5; ++c) Drop(FloorType::Sword, 2, c);
    EXPECT_EQ(slot.WeaponNum, 7);
    EXPECT_EQ(battle->weaponList.size(), 1u);
    // The promised weapons travel before they count, so the test steps until the slot completes,
    // with 900 as the limit that ends the wait if it never does.
    ASSERT_TRUE(test::StepUntil([&] { return slot.addOrderState == AddOrderState::CanUse; }, 900));
    EXPECT_EQ(LocalSave::GetInt("OrderId_1GetNum", -1), 0);
    test::StepSeconds(3);
    EXPECT_EQ(slot.getNum(), 0);  // nothing arrives after the completion
}

TEST_F(OrdersTest, AStoredRecordThatCannotBeRestoredIsLoggedAndClearedAndTheSlotStartsFree) {
    struct Case {
        const char* record;
        // The stored delivery count. It is non-zero for the records that cannot be read, so that
        // clearing it along with the record can be seen.
        int count;
        const char* why;
    };
    const Case cases[] = {
        {"999,7,20,350", 2, "no order of the table has that number"},
        {"105,seven,20,350", 2, "not four whole numbers"},
        {"105,7,20", 2, "not four whole numbers"},
        {"105,7,20,350,1", 2, "not four whole numbers"},
        {"105,0,20,350", 0, "a count or reward out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Boot({{"IsOnTeach", int32_t{0}}, {"OrderId_0", std::string(c.record)}, {"OrderId_0GetNum", int32_t{c.count}}});
        // One single log line has to name the save key, quote the record and give the reason; the
        // three spread over several lines would not pass.
        bool logged = false;
        for (const engine::LogLine& line : engine::Log::TakeNew())
            logged = logged || (line.text.find("OrderId_0") != std::string::npos &&
                                line.text.find(c.record) != std::string::npos && line.text.find(c.why) != std::string::npos);
        EXPECT_TRUE(logged);
        AddOrderProxy& slot = SlotAt(0);
        EXPECT_EQ(slot.addOrderState, AddOrderState::Lock);
        EXPECT_TRUE(Shown(slot.btnAdd));
        EXPECT_EQ(LocalSave::GetString("OrderId_0", "?"), "");
        EXPECT_EQ(LocalSave::GetInt("OrderId_0GetNum", -1), 0);
    }
    // A count the order cannot have is brought into range with a message: at the need it would never
    // complete, below zero it could not be delivered; a free slot has no count.
    struct CountCase {
        const char* record;
        int stored, used;
    };
    // With a need of 5, a stored 9 becomes 4, so one more delivery completes the order; -3 becomes
    // 0; and 4 without a record becomes 0.
    const CountCase counts[] = {{"104,5,16,480", 9, 4}, {"104,5,16,480", -3, 0}, {"", 4, 0}};
    for (const CountCase& c : counts) {
        SCOPED_TRACE(std::string(c.record) + " " + std::to_string(c.stored));
        Boot({{"IsOnTeach", int32_t{0}}, {"OrderId_0", std::string(c.record)}, {"OrderId_0GetNum", int32_t{c.stored}}});
        EXPECT_EQ(SlotAt(0).getNum(), c.used);
        EXPECT_EQ(LocalSave::GetInt("OrderId_0GetNum", -99), c.used);
        // Exactly one warning, for the corrected count. The tally begins anew with each Boot,
        // since every case expects 1.
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 1u);
    }
}

TEST_F(OrdersTest, AFloorUpgradeCompletesTheOrdersItsWeaponsNowFillWithoutTheRewardWindow) {
    AddOrderProxy& slot = Accept(0, 104, 5, 16, 480);  // swords of level 3
    Listener exp(SendType::AddEXP);
    const double coins = CurrencyMgr::Instance().Coin();
    // None of these four may complete the level 3 sword order: two have the right kind at another
    // floor level, two have level 10 but another kind. Floor level 20 lies beyond 10 and still
    // does not match.
    Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{BuildType::Sword, 20});
    Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{BuildType::Axe, 10});
    Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{BuildType::Sword, 9});
    Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{BuildType::Mine, 10});  // Mine shares empty's value
    EXPECT_EQ(slot.addOrderState, AddOrderState::InUse);
    // This covers the free slots too: their needType is empty, and if Mine matched it their
    // completion would send experience.
    EXPECT_EQ(exp.count, 0);
    Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{BuildType::Sword, 10});
    EXPECT_EQ(slot.addOrderState, AddOrderState::CanUse);
    EXPECT_FALSE(IsOpen("GetWindow"));
    EXPECT_EQ(exp.count, 1);
    EXPECT_EQ(LocalSave::GetString("OrderId_0", "?"), "");
    // The coins follow half a second after the completion here as well, although no reward window
    // opens.
    test::StepSeconds(0.6f);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + 480);
}

TEST_F(OrdersTest, AWeaponPromisedToAnOrderThatAFloorUpgradeCompletedCountsForNoLaterOrder) {
    AddOrderProxy& slot = Accept(0, 104, 5, 16, 480);
    Drop(FloorType::Sword, 2, 0);
    Drop(FloorType::Sword, 2, 1);
    ASSERT_EQ(slot.WeaponNum, 2);
    Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{BuildType::Sword, 10});
    ASSERT_EQ(slot.addOrderState, AddOrderState::CanUse);
    // Lets the delayed payment and the return of the add button finish first, so that they do not
    // fall into the next order.
    test::StepSeconds(0.6f);
    // Order 105 wants the same kind and level as 104, so the two weapons under way would fit it.
    // They must still not count, because they were promised to the order before.
    Accept(0, 105, 7, 18, 739);
    test::StepSeconds(3);  // the two trails arrive meanwhile
    EXPECT_EQ(slot.getNum(), 0);
    EXPECT_EQ(slot.txtNum->text(), "0/7");
}

TEST_F(OrdersTest, CompletingABigOrderClearsTheBigOrderFlag) {
    // The flag is set by hand, so the test does not depend on which quantities the offers draw.
    // Delivering the whole need in one call completes the order at once.
    OrderWindow::Instance()->SetIsGetMost(true);
    Accept(0, 104, 9, 16, 864).FreshNum(9);
    EXPECT_TRUE(OrderWindow::Instance()->isGetMost());  // 9 is not big
    OrderWindow::Instance()->SetIsGetMost(true);
    test::StepSeconds(0.6f);
    // 11 is the smallest big quantity the offers give and 9 the largest small one, so the two
    // orders test both sides of the limit.
    Accept(0, 104, 11, 16, 1056).FreshNum(11);
    EXPECT_FALSE(OrderWindow::Instance()->isGetMost());
    EXPECT_EQ(LocalSave::GetInt("GetMost", -1), 0);
}

TEST_F(OrdersTest, CompletingTheTutorialOrderEndsTheTutorialAndHidesTheDragHint) {
    // With nothing stored the game starts in the tutorial, which the next line makes sure of.
    Boot({});
    ASSERT_TRUE(FactoryViewMgr::Instance().isOnTeach());
    AddOrderProxy& slot = Accept(0, 100, 1, 20, 16);
    // The drag hint is switched on by hand, both the flag and the picture, so that the completion
    // has something to hide.
    battle->isShowFinger = true;
    battle->imgFinger->gameObject()->SetActive(true);
    slot.FreshNum(1);
    EXPECT_FALSE(FactoryViewMgr::Instance().isOnTeach());
    EXPECT_EQ(LocalSave::GetInt("IsOnTeach", -1), 0);
    EXPECT_FALSE(battle->isShowFinger);
    EXPECT_FALSE(battle->imgFinger->gameObject()->activeSelf());
    // The slot's own finger appears as the drag hint goes.
    EXPECT_TRUE(slot.finger->gameObject()->activeSelf());
    // Raised afterwards, the strip no longer shows the drag hint.
    RaiseStrip();
    EXPECT_FALSE(battle->imgFinger->gameObject()->activeSelf());
}
