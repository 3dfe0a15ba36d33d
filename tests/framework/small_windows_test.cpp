/*
 * Drives small on-screen pieces and the minute counters through simulated frames and checks their
 * state at chosen moments. The tip window tests step 0.1 s frames around the 1.5 s display time
 * and the 0.5 s closing that follows. The counter and frame rate tests attach components to bare
 * scene objects and read back their text. The time tests step the engine and then update the
 * counters by hand, checking the saved values and the analytics events. Each test starts from a
 * reset world with the resource root set to the shipped assets.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/analytics/Analytics.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/AnimText.h"
#include "framework/FPSDisplay.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/WindowMgr.h"
#include "game/TimeMgr.h"
#include "support/Scenario.h"
#include "ui/BattleWindow.h"

namespace {

class SmallWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
    static bool TipOpen() { return MsgTipWindow::Instance()->hasOpen; }
    static bool TipActive() { return MsgTipWindow::Instance()->gameObject()->activeSelf(); }
    // Counts occurrences instead of testing for presence, so a closing that started twice would
    // show up as 2.
    static int CloseTriggers() {
        int n = 0;
        for (const auto& t : MsgTipWindow::Instance()->m_anim->triggersSet()) n += t == "Close";
        return n;
    }
};

// 0.1 s frames make the tip's thresholds land on exact frame counts.
constexpr float kDt = 0.1f;

}  // namespace

TEST_F(SmallWindowsTest, ATipShowsForItsTimeThenClosesHalfASecondLater) {
    MsgTipWindow::ShowTip("Not Unlocked");
    MsgTipWindow* tip = MsgTipWindow::Instance();
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(tip->m_anim, nullptr);
    EXPECT_EQ(tip->txtTitle->text(), "Not Unlocked");
    EXPECT_TRUE(TipOpen());
    test::StepFrames(14, kDt);  // 1.4 s
    EXPECT_EQ(CloseTriggers(), 0);
    test::StepFrames(1, kDt);  // 1.5 s: the closing starts
    EXPECT_EQ(CloseTriggers(), 1);
    // A nonzero coDelay marks a closing in progress; it returns to 0 once the window is hidden.
    EXPECT_NE(tip->coDelay, 0u);
    test::StepFrames(4, kDt);  // 1.9 s
    EXPECT_TRUE(TipActive());
    test::StepFrames(1, kDt);  // 2.0 s
    // Half a second after the trigger, 1.5 + 0.5 = 2.0 s, the window is closed, inactive and off
    // the manager's open list.
    EXPECT_FALSE(TipOpen());
    EXPECT_FALSE(TipActive());
    EXPECT_EQ(tip->coDelay, 0u);
    EXPECT_TRUE(WindowMgr::Instance().openList.empty());
}

TEST_F(SmallWindowsTest, TheCloseButtonSkipsTheRestOfTheDisplayTime) {
    MsgTipWindow::ShowTip("In Use");
    test::StepFrames(2, kDt);  // 0.2 s
    MsgTipWindow* tip = MsgTipWindow::Instance();
    ASSERT_TRUE(tip->btnClose->Click());
    // The click does not fire the trigger itself; the next frame does, at 0.3 s instead of 1.5 s.
    EXPECT_EQ(CloseTriggers(), 0);
    test::StepFrames(1, kDt);  // the next frame starts the closing
    EXPECT_EQ(CloseTriggers(), 1);
    // Four frames take the closing to 0.4 s, with the tip still visible; the fifth completes the
    // half second and hides it.
    test::StepFrames(4, kDt);
    EXPECT_TRUE(TipActive());
    test::StepFrames(1, kDt);
    EXPECT_FALSE(TipActive());
    // The button's listener went with the closing.
    EXPECT_EQ(tip->btnClose->listenerCount(), 0u);
}

TEST_F(SmallWindowsTest, ASecondTipReplacesTheTextAndKeepsTheFirstTiming) {
    MsgTipWindow::ShowTip("Not Much Money");
    test::StepFrames(10, kDt);
    MsgTipWindow::ShowTip("Level is Max");
    EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), "Level is Max");
    // The second tip reuses the open window, so the manager still lists one entry.
    EXPECT_EQ(WindowMgr::Instance().openList.size(), 1u);
    // The second text has been up for just 0.5 s here: 10 + 5 frames make 1.5 s from the first
    // ShowTip, and that is the time that counts.
    test::StepFrames(5, kDt);  // 1.5 s after the first
    EXPECT_EQ(CloseTriggers(), 1);
    test::StepFrames(5, kDt);
    EXPECT_FALSE(TipActive());

    // A fresh tip afterwards starts its own full time with its animator reset.
    MsgTipWindow::ShowTip("Not Unlocked {0}", 3);
    EXPECT_EQ(MsgTipWindow::Instance()->txtTitle->text(), "Not Unlocked 3");
    // A "Close" trigger left over from the last showing would make the reopened tip start out
    // closing.
    EXPECT_FALSE(MsgTipWindow::Instance()->m_anim->GetTrigger("Close"));
    test::StepFrames(14, kDt);
    EXPECT_TRUE(TipActive());
    // At 1.4 s of its own time the new tip has not begun to close, so nothing was carried over
    // from the earlier timing.
    EXPECT_EQ(MsgTipWindow::Instance()->coDelay, 0u);
}

TEST_F(SmallWindowsTest, AnimTextJumpsOnTheFirstTargetAndOnSmallChangesAndCountsOtherwise) {
    engine::GameObject* o = engine::Scene::Current().CreateObject("count");
    AnimText* t = o->AddComponent<AnimText>();
    t->SetHeadStr("x");
    t->SetTarget(100);
    EXPECT_EQ(t->text(), "x100");
    t->SetTarget(200);
    // The target changes at once but the shown value stays at 100 until frames pass. It is
    // strictly between 100 and 200 after 0.3 s and arrives by 0.5 s.
    EXPECT_EQ(t->curValue, 100);
    test::StepFrames(3, kDt);
    EXPECT_GT(t->curValue, 100);
    EXPECT_LT(t->curValue, 200);
    EXPECT_EQ(t->text(), "x" + std::to_string(t->curValue));
    test::StepFrames(2, kDt);
    EXPECT_EQ(t->curValue, 200);
    EXPECT_EQ(t->text(), "x200");
    // A change of 2 is small enough to be shown without counting, so no frame is stepped before
    // the check.
    t->SetTarget(202);
    EXPECT_EQ(t->text(), "x202");
    // A hidden counter jumps straight to its next target.
    o->SetActive(false);
    o->SetActive(true);
    // Without the hide and show, a step this large would count up over several frames, as 100 to
    // 200 did.
    t->SetTarget(500);
    EXPECT_EQ(t->text(), "x500");
}

TEST_F(SmallWindowsTest, FrameRateOverlaySmoothsUnscaledFrameTime) {
    engine::GameObject* o = engine::Scene::Current().CreateObject("fps");
    o->AddComponent<engine::Text>();
    FPSDisplay* f = o->AddComponent<FPSDisplay>();
    // With scaled time stopped, the overlay can reach 0.02 s only by reading the unscaled frame
    // time.
    engine::Time::SetTimeScale(0);
    // The smoothed value needs many frames to settle near 0.02 s, which is 20 ms a frame, or 1 /
    // 0.02 = 50 fps.
    test::StepFrames(200, 0.02f);
    EXPECT_NEAR(f->deltaTime, 0.02f, 1e-4f);
    EXPECT_EQ(o->GetComponent<engine::Text>()->text(), "20.0 ms (50 fps)");
}

TEST_F(SmallWindowsTest, TimeCountersCountWholeMinutesOfTheirOwnMode) {
    TimeMgr& tm = TimeMgr::Instance();
    // Saved before Init, which reads the stored minutes; the combine counter has no saved value
    // and starts at 0.
    LocalSave::SetInt(TimeMgr::IDLETIME, 7);
    tm.Init();
    EXPECT_EQ(tm.comTime(), 0);
    EXPECT_EQ(tm.idleTime(), 7);
    // The fallback of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(LocalSave::GetInt(TimeMgr::COMBINETIME, -1), 0);  // written back

    BattleWindow* battle = BattleWindow::Instance();
    ASSERT_NE(battle, nullptr);
    struct Step {
        bool up;
        float seconds;
        int com, idle;
    };
    // 60 s exactly is not a minute; modes keep their seconds; a long frame counts one minute and
    // leaves the rest (50 + 150 s pending idle: one minute per frame over the next frames).
    const Step steps[] = {{true, 40, 0, 7},  {false, 50, 0, 7}, {true, 20, 0, 7},  {true, 0.5f, 1, 7},
                          {false, 150, 1, 8}, {false, 0.5f, 1, 9}, {false, 0.5f, 1, 10}, {false, 0.5f, 1, 10}};
    // Traced: combine time reaches 40 + 20 = 60 s, not yet a minute, and 60.5 s counts one. Idle
    // time reaches 50 + 150 = 200 s and counts one, leaving 140; the next two steps count at 140.5
    // and 80.5 s, and the last holds 21.5 s, too little.
    for (const Step& s : steps) {
        battle->isUP = s.up;
        // Update takes no argument, so the engine step must come first to set the length of the
        // frame being counted.
        engine::Engine::Step(s.seconds);
        tm.Update();
        EXPECT_EQ(tm.comTime(), s.com);
        EXPECT_EQ(tm.idleTime(), s.idle);
    }
    EXPECT_EQ(LocalSave::GetInt(TimeMgr::COMBINETIME, -1), 1);
    EXPECT_EQ(LocalSave::GetInt(TimeMgr::IDLETIME, -1), 10);

    const auto& events = engine::Analytics::Events();
    ASSERT_EQ(events.size(), 4u);
    // Each event carries the new total, not an increment, so the idle reports begin at 8 after the
    // saved 7.
    const std::pair<const char*, int> reported[] = {
        {"CombineTime", 1}, {"IdleTime", 8}, {"IdleTime", 9}, {"IdleTime", 10}};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, "TimeCount");
        ASSERT_EQ(events[i].properties.size(), 1u);
        EXPECT_EQ(events[i].properties[0].first, reported[i].first);
        EXPECT_EQ(events[i].properties[0].second, reported[i].second);
    }
}

TEST_F(SmallWindowsTest, TimeCountsAsIdleBeforeTheMainScreenExists) {
    TimeMgr::Instance().Init();
    // Sixty steps of 1 s give exactly 60 s, which does not count; the 61st passes it.
    for (int i = 0; i < 61; ++i) {
        engine::Engine::Step(1.0f);
        TimeMgr::Instance().Update();
    }
    // Confirms that counting did not create the window as a side effect.
    EXPECT_EQ(BattleWindow::Created(), nullptr);
    EXPECT_EQ(TimeMgr::Instance().idleTime(), 1);
}
