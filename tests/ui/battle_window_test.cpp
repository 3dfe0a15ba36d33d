/*
 * Checks the main screen by opening it in a freshly reset world, driving it with clicks, posted
 * messages and fixed-length frames, and reading back its fields, its scene objects and the local
 * save. Level and experience are taken from the save on opening, so tests that need a certain
 * start store it before they open the window. Some tests reset the world midway for a second case
 * and must then open the window again. The tests run from the template's bindings through
 * experience counting and the moving strip to the tutorial hints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RefDataMgr.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/Send.h"
#include "framework/ToolMgr.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryViewMgr.h"
#include "support/Listener.h"
#include "support/Scenario.h"
#include "ui/BattleWindow.h"

namespace {

using engine::Vec3;

using test::Listener;

// Loads only the basic tables, without booting the whole game. Tests may call SetUp again for a
// second case; window pointers from before that call belong to the old world and must be fetched
// anew.
class BattleWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first because the log, asset root and tables set up below are meant for
        // the new world.
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        RefDataMgr::Instance().InitBasic();
    }
    static BattleWindow* Open() {
        WindowMgr::Instance().OpenWindow<BattleWindow>();
        return BattleWindow::Instance();
    }
    // The parameter type matters: message arguments are read by exact type, so AddEXP(50) has to
    // post a float and not an int.
    static void AddEXP(float amount) { Send::SendMsg(SendType::AddEXP, MsgArgs{amount}); }
};

// A coarse frame of a tenth of a second, in which the strip travels 400 units.
constexpr float kDt = 0.1f;

}  // namespace

TEST_F(BattleWindowTest, TheTemplateCarriesEveryPathTheMainScreenAndItsPartsBind) {
    // The window is fetched without being opened, so this test looks at what loading the template
    // binds.
    BattleWindow* w = BattleWindow::Instance();
    ASSERT_NE(w, nullptr);
    const char* paths[] = {
        "Root/imgMoney/txtMoney", "Root/OrderBG", "Root/OrderBG/imgOrderBG", "Root/OrderBG/btnUP",
        "Root/OrderBG/btnUP/UP", "Root/Synthesis", "Root/btnUpgrade", "Root/btnUpgrade/UpgradeFinger",
        "Root/OrderBG/imgUpFinger", "Root/OrderBG/imgFinger", "Root/imgEXP/imgEXP", "Root/imgEXP/txtLevel",
        "Root/OrderBG/Weapon", "Root/imgMoney/imgEarn", "Root/imgMoney/imgEarn/txtEarn"};
    for (const char* p : paths) EXPECT_NE(w->transform()->Find(p), nullptr) << p;
    engine::Transform* row = w->transform()->Find("Root/OrderBG/imgOrderBG");
    // An assertion, since the loop below fetches children 0 to 4 and dereferences them.
    ASSERT_EQ(row->childCount(), 5);
    const char* slotPaths[] = {"btnAdd", "btnLock", "btnLock/Text", "imgOrder", "imgNum", "imgNum/txtNum", "Finger"};
    for (int i = 0; i < 5; ++i) {
        engine::Transform* slot = row->GetChild(i);
        EXPECT_EQ(slot->gameObject()->name(), std::to_string(i));
        for (const char* p : slotPaths) EXPECT_NE(slot->Find(p), nullptr) << i << "/" << p;
        // Finding the path proves only that the object exists; these lines also require the
        // component on it.
        EXPECT_NE(Util::GetChildControl<engine::Button>(slot, "btnAdd"), nullptr);
        EXPECT_NE(Util::GetChildControl<engine::Button>(slot, "btnLock"), nullptr);
        EXPECT_NE(Util::GetChildControl<engine::Text>(slot, "btnLock/Text"), nullptr);
        EXPECT_NE(Util::GetChildControl<engine::Text>(slot, "imgNum/txtNum"), nullptr);
    }
    // Every field the set-up binds is there, and the sparkle is off.
    EXPECT_NE(w->txtMoney, nullptr);
    EXPECT_NE(w->txtEarn, nullptr);
    ASSERT_NE(w->imgEarn, nullptr);
    EXPECT_NE(w->imgEarn->gameObject()->GetComponent<engine::CanvasGroup>(), nullptr);
    EXPECT_FALSE(w->imgEarn->gameObject()->activeSelf());
    EXPECT_NE(w->imgUP, nullptr);
    EXPECT_NE(w->imgEXP, nullptr);
    EXPECT_NE(w->txtLevel, nullptr);
    ASSERT_NE(w->synthesis, nullptr);
    EXPECT_FALSE(w->synthesis->gameObject()->activeSelf());
    // The lowered position is the one the template places the strip at, so the screen starts with
    // the strip down.
    EXPECT_FLOAT_EQ(w->downOffset.y, w->orderBG->localPosition().y);
    EXPECT_LT(w->downOffset.y, w->upOffset.y);
    // The tip's template too.
    MsgTipWindow* tip = MsgTipWindow::Instance();
    ASSERT_NE(tip, nullptr);
    EXPECT_NE(tip->txtTitle, nullptr);
    EXPECT_NE(tip->m_anim, nullptr);
    EXPECT_NE(tip->btnClose, nullptr);
    // Fails on any logged error, even one that left every pointer above bound.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(BattleWindowTest, OpeningPostsTheGameStartOnceAndShowsTheFirstRun) {
    // Listening has to start before the window opens, because the message is posted during the
    // opening.
    Listener start(SendType::OnGameStart);
    BattleWindow* w = Open();
    EXPECT_EQ(start.count, 1);
    EXPECT_TRUE(w->isOnBattle);
    ASSERT_NE(w->UICamera, nullptr);
    EXPECT_EQ(w->UICamera->gameObject()->name(), "UICamera");
    EXPECT_EQ(w->Level(), 1);
    EXPECT_FLOAT_EQ(w->exp(), 0);
    EXPECT_EQ(w->txtLevel->text(), "LV1");
    EXPECT_FLOAT_EQ(w->imgEXP->fillAmount(), 0);
    // The default of -1 tells a stored value from a missing key, which matters most for the
    // experience, whose stored value is 0.
    EXPECT_EQ(LocalSave::GetInt("Level", -1), 1);
    EXPECT_FLOAT_EQ(LocalSave::GetFloat("EXP", -1), 0);
    EXPECT_EQ(w->txtMoney->text(), ToolMgr::Instance().ACNum(0, false, 3));
    test::StepFrames(5, kDt);
    // Opening a window that is already open must not post the game start a second time.
    WindowMgr::Instance().OpenWindow<BattleWindow>();
    EXPECT_EQ(start.count, 1);
}

TEST_F(BattleWindowTest, ExperienceCountsInTenthsAndCarriesIntoTheNextLevels) {
    struct Case {
        int level;
        float exp, add;
        int endLevel;
        float endExp;
    };
    const Case cases[] = {
        {1, 0, 50, 1, 50},    // ten steps of 5
        {1, 70, 100, 2, 91},  // fills 79, then 91 of 109
        {1, 0, 500, 5, 4},    // 79 + 109 + 139 + 169 = 496, then 4 of 199
        {2, 99, 10, 3, 0},    // a bar filled exactly while counting raises the level
        {3, 10, 0, 3, 10},    // nothing to count
        {3, 10, -5, 3, 10},
    };
    // In the second case the steps are 10 each: 70 + 10 passes the full bar of 79, so the first
    // step stops there. The surplus is not lost, as 170 - 79 leaves 91 in level 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.exp) + " +" + std::to_string(c.add));
        // Every case needs a new world, or it would start from the level and experience the last
        // one saved.
        SetUp();
        LocalSave::SetInt("Level", c.level);
        LocalSave::SetFloat("EXP", c.exp);
        BattleWindow* w = Open();
        AddEXP(c.add);
        if (c.add > 0) {
            // The first step runs at once, a tenth of the amount (or up to the full bar).
            const float need = BattleWindow::NeedEXP(c.level);
            // An experience of 0 straight after the post is taken as a bar that has just filled,
            // and is compared as the full amount. If nothing had been counted from 0, the full 79
            // would not match the expected 5, so the check still fails.
            EXPECT_FLOAT_EQ(w->exp() == 0 ? need : w->exp(), std::min(c.exp + c.add / 10, need));
        }
        // Four seconds in all, far more than ten steps at 0.02 seconds take, so the count has
        // ended whatever levels it crossed.
        test::StepFrames(40, kDt);
        EXPECT_EQ(w->Level(), c.endLevel);
        EXPECT_FLOAT_EQ(w->exp(), c.endExp);
        EXPECT_EQ(w->txtLevel->text(), "LV" + std::to_string(c.endLevel));
        // The bar is measured against the level reached, not the starting one: the third case ends
        // at 4 of 199.
        EXPECT_FLOAT_EQ(w->imgEXP->fillAmount(), c.endExp / BattleWindow::NeedEXP(c.endLevel));
        EXPECT_EQ(LocalSave::GetInt("Level", -1), c.endLevel);
        EXPECT_FLOAT_EQ(LocalSave::GetFloat("EXP", -1), c.endExp);
    }
}

TEST_F(BattleWindowTest, TheCountRunsOneStepEvery0_02SecondsAndStepsOfTwoAmountsInterleave) {
    BattleWindow* w = Open();
    AddEXP(50);
    // The first sample is taken before any frame runs and is already 5, since the first step
    // happens inside the post.
    std::vector<float> seen{w->exp()};
    for (int i = 0; i < 12; ++i) {
        // The frame is as long as the counting interval, so each one runs a single step. The last
        // three samples show that the count stops at 50.
        test::StepFrames(1, 0.02f);
        seen.push_back(w->exp());
    }
    EXPECT_EQ(seen, (std::vector<float>{5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 50, 50, 50}));
    EXPECT_FLOAT_EQ(w->imgEXP->fillAmount(), 50.0f / 79.0f);

    AddEXP(10);  // steps of 1
    AddEXP(20);  // steps of 2
    // Both first steps run at once: 50 + 1 + 2. Each amount keeps its own tenth, so the next frame
    // adds 3 again and gives 56.
    EXPECT_FLOAT_EQ(w->exp(), 53);
    test::StepFrames(1, 0.02f);
    EXPECT_FLOAT_EQ(w->exp(), 56);
    test::StepFrames(20, 0.02f);
    // 80 in all: the bar of 79 fills and 1 carries into level 2.
    EXPECT_EQ(w->Level(), 2);
    EXPECT_FLOAT_EQ(w->exp(), 1);
}

TEST_F(BattleWindowTest, StoredSurplusRaisesTheLevelOnOpeningAndAFullBarWaits) {
    LocalSave::SetInt("Level", 1);
    LocalSave::SetFloat("EXP", 120);
    BattleWindow* w = Open();
    EXPECT_EQ(w->Level(), 2);
    // 120 less the 79 that level 1 needs leaves 41, carried over on opening without any experience
    // being added.
    EXPECT_FLOAT_EQ(w->exp(), 41);
    EXPECT_EQ(w->txtLevel->text(), "LV2");

    SetUp();
    LocalSave::SetInt("Level", 1);
    // Exactly the full bar, with no surplus: opening leaves the level at 1 and the next amount
    // raises it.
    LocalSave::SetFloat("EXP", 79);
    w = Open();
    EXPECT_EQ(w->Level(), 1);
    EXPECT_FLOAT_EQ(w->imgEXP->fillAmount(), 1);
    AddEXP(10);
    // Checked before any frame runs: the first step of the new amount only turns the full bar into
    // level 2 at 0.
    EXPECT_EQ(w->Level(), 2);
    EXPECT_FLOAT_EQ(w->exp(), 0);
}

TEST_F(BattleWindowTest, TheStripRisesAndFallsAtConstantSpeedAndReversesAtAPress) {
    BattleWindow* w = Open();
    const float down = w->downOffset.y;
    const float travel = w->upOffset.y - down;
    // With more than 800 units to go, one frame of 400 cannot reach the top, so the reversal below
    // happens in mid-travel.
    ASSERT_GT(travel, 800);
    ASSERT_TRUE(w->btnUP->Click());
    EXPECT_TRUE(w->isUP);
    EXPECT_FLOAT_EQ(w->imgUP->transform()->localEulerAngles().z, 180);
    test::StepFrames(1, kDt);
    // One frame of 0.1 seconds covers 400 units, which makes the speed 4000 a second.
    EXPECT_NEAR(w->orderBG->localPosition().y, down + 400, 0.01f);
    // Reversed at once: the flag (and so the time counters) switch at the press.
    ASSERT_TRUE(w->btnUP->Click());
    EXPECT_FALSE(w->isUP);
    EXPECT_FLOAT_EQ(w->imgUP->transform()->localEulerAngles().z, 0);
    // The way back takes the same single frame, which shows that rising and falling have equal
    // speed.
    test::StepFrames(1, kDt);
    EXPECT_NEAR(w->orderBG->localPosition().y, down, 0.01f);

    w->OnUPClick();
    // The division drops any fraction, so one extra frame covers the remainder and another gives
    // the strip a chance to overshoot. A travel of 900 would give 2 + 2 frames.
    test::StepFrames(static_cast<int>(travel / 400) + 2, kDt);
    EXPECT_FLOAT_EQ(w->orderBG->localPosition().y, 640);  // never overshoots
    EXPECT_FLOAT_EQ(w->orderBG->localPosition().x, w->downOffset.x);
}

TEST_F(BattleWindowTest, CoinLabelOtherWindowCloseAndTheUpgradeButton) {
    BattleWindow* w = Open();
    CurrencyMgr::Instance().SetCoin(12345.678);
    EXPECT_EQ(w->txtMoney->text(), ToolMgr::Instance().ACNum(12345.678, false, 3));
    EXPECT_EQ(w->txtMoney->text(), BattleWindow::MoneyLabel(CurrencyMgr::Instance().Coin()));

    // The row is hidden by hand, as the message must bring it back while leaving the strip where
    // it stands.
    w->imgOrderBG->gameObject()->SetActive(false);
    const Vec3 strip = w->orderBG->localPosition();
    Send::SendMsg(SendType::OnOtherWindowClose);
    EXPECT_TRUE(w->imgOrderBG->gameObject()->activeSelf());
    EXPECT_EQ(w->orderBG->localPosition(), strip);

    // Switched on by hand so that the check after the click does not depend on which hints the
    // opening showed.
    w->upgradeFinger->gameObject()->SetActive(true);
    engine::Button* upgrade = Util::GetChildControl<engine::Button>(w->gameObject(), "Root/btnUpgrade");
    ASSERT_NE(upgrade, nullptr);
    ASSERT_TRUE(upgrade->Click());  // bound by the template's handler name
    EXPECT_FALSE(w->isOnBattle);
    EXPECT_FALSE(w->upgradeFinger->gameObject()->activeSelf());

    // Closed, it hears nothing: its handlers and the toggle's listener went with it.
    WindowMgr::Instance().CloseWindow<BattleWindow>();
    // The coin changes after the close, so a handler still registered would rewrite the label to
    // 7.
    CurrencyMgr::Instance().SetCoin(7);
    EXPECT_NE(w->txtMoney->text(), ToolMgr::Instance().ACNum(7, false, 3));
    EXPECT_EQ(w->btnUP->listenerCount(), 0u);
}

TEST_F(BattleWindowTest, TheToggleHintAndTheMergeDemonstration) {
    BattleWindow* w = Open();
    // Created before the hint is shown, because both drops are posted within that call.
    Listener drops(SendType::GetWeapon);
    w->ShowUpFinger();
    EXPECT_TRUE(w->imgUpFinger->gameObject()->activeSelf());
    EXPECT_EQ(w->imgUpFinger->position(), w->btnUP->transform()->position());
    // Two equal swords of level 0, a pair for the merge demonstration.
    ASSERT_EQ(drops.count, 2);
    for (const MsgArgs& a : drops.args) {
        EXPECT_EQ(std::any_cast<FloorType>(a[0]), FloorType::Sword);
        EXPECT_EQ(std::any_cast<int>(a[1]), 0);
    }
    EXPECT_FALSE(w->isShowFinger);
    // 1.6 seconds of frames: the flag is still off right after the call and comes on only after a
    // delay.
    test::StepFrames(16, kDt);
    EXPECT_TRUE(w->isShowFinger);
    // Raising the strip hides the toggle's hint.
    w->OnUPClick();
    // No frame is stepped in between, so the hint must go in the click handler itself.
    EXPECT_FALSE(w->imgUpFinger->gameObject()->activeSelf());
    // While raised the toggle's hint is not shown again.
    w->ShowUpFinger();
    EXPECT_FALSE(w->imgUpFinger->gameObject()->activeSelf());
}

TEST_F(BattleWindowTest, TutorialOpeningHintsByTheNumberOfFloors) {
    // A new game: tutorial flag set, no floor unlocked: only the upgrade button's hint shows.
    BattleWindow* w = Open();
    EXPECT_TRUE(w->upgradeFinger->gameObject()->activeSelf());
    EXPECT_FALSE(w->imgUpFinger->gameObject()->activeSelf());
    EXPECT_FALSE(w->imgFinger->gameObject()->activeSelf());

    // The first floor bought at its sign instead: the slot's hint takes over from the button's.
    w->ShowAddFinger();
    EXPECT_FALSE(w->upgradeFinger->gameObject()->activeSelf());

    SetUp();
    // Set after the reset, which would undo it, and before the opening, which picks the hints.
    FactoryViewMgr::Instance().SetIsOnTeach(false);
    w = Open();
    EXPECT_FALSE(w->upgradeFinger->gameObject()->activeSelf());
}

// Slot 0 keeps its hint: showing it moves it above the slots, so it is not found there again by
// path, yet every later call shows it.
TEST_F(BattleWindowTest, SlotZerosHintMovesAboveTheSlotsWhereItStandsAndShowsAgainAfterAHide) {
    BattleWindow* w = Open();
    engine::Transform* row = w->imgOrderBG->transform();
    engine::Transform* finger = row->GetChild(0)->Find("Finger");
    ASSERT_NE(finger, nullptr);
    // Kept in world coordinates, since the new parent changes the local position even when the
    // hint stays in place on screen.
    const Vec3 at = finger->position();
    w->ShowAddFinger();
    EXPECT_TRUE(finger->gameObject()->activeSelf());
    EXPECT_EQ(finger->parent(), row);
    EXPECT_NEAR(engine::Distance(finger->position(), at), 0, 1e-3f);
    // An order in the slot hides it; the next call shows it again, in the same place.
    Send::SendMsg(SendType::FreshAddOrder, MsgArgs{104, 0, std::string("104,5,16,480")});
    // The post takes effect at once: order 104 goes into slot 0, and the hint is gone without a
    // frame being stepped.
    EXPECT_FALSE(finger->gameObject()->activeSelf());
    w->ShowAddFinger();
    EXPECT_TRUE(finger->gameObject()->activeSelf());
    EXPECT_EQ(finger->parent(), row);
    EXPECT_NEAR(engine::Distance(finger->position(), at), 0, 1e-3f);
}

TEST_F(BattleWindowTest, TheDragHintShowsWhileRaisedWithTheTutorialOrderAndGlidesBetweenItems) {
    BattleWindow* w = Open();
    engine::GameObject* hint = w->imgFinger->gameObject();
    w->OnUPClick();
    // A second of frames with the strip up, enough for the hint to appear if the strip being
    // raised were the only condition.
    test::StepFrames(10, kDt);
    EXPECT_FALSE(hint->activeSelf());  // slot 0 is still free

    Send::SendMsg(SendType::FreshAddOrder, MsgArgs{100, 0, std::string("100,1,20,16")});
    test::StepFrames(1, kDt);
    EXPECT_TRUE(hint->activeSelf());
    // A press hides it in the tutorial step, and the strip step shows it again in the same frame.
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, {10, 10});
    test::StepFrames(1, kDt);
    EXPECT_TRUE(hint->activeSelf());

    // Gliding from the first item toward the second, then back to the first.
    engine::GameObject* a = engine::Scene::Current().CreateObject("a");
    engine::GameObject* b = engine::Scene::Current().CreateObject("b");
    a->transform()->SetPosition(w->orderBG->position() + Vec3{-100, -500, 0});
    b->transform()->SetPosition(w->orderBG->position() + Vec3{100, -500, 0});
    w->fingerStartPos = a->transform();
    w->fingerMovePos = b->transform();
    // The flag and the two end points are set directly, which skips the drops and the wait that
    // normally lead up to the glide.
    w->isShowFinger = true;
    w->imgFinger->SetPosition(a->transform()->position() + w->fingerOffset);
    const Vec3 target = b->transform()->position() + w->fingerOffset;
    float last = engine::Distance(w->imgFinger->position(), target);
    test::StepFrames(1, kDt);
    // One frame checks only the direction, toward the second item, and not the speed.
    const float now = engine::Distance(w->imgFinger->position(), target);
    EXPECT_LT(now, last);
    // The frame above has already moved the hint off the first item. Without it this condition
    // would hold before the first step and prove nothing about the return. The limit of 2000
    // frames ends the wait if the hint never comes back.
    EXPECT_TRUE(test::StepUntil([&] {
        return engine::Distance(w->imgFinger->position(), a->transform()->position() + w->fingerOffset) < 1e-2f;
    }, 2000, kDt));

    // Lowered, the tutorial hides it.
    w->OnUPClick();
    // Hiding happens in the per-frame update, so one frame has to run after the strip is told to
    // lower.
    test::StepFrames(1, kDt);
    EXPECT_FALSE(hint->activeSelf());
}
