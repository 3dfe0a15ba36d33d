/*
 * Checks the order of work inside one frame and the state that frames hand on. Small test
 * behaviours, a routine and tweens append words to a shared trace, which is then compared with the
 * expected sequence. Input is queued first and becomes visible when the next frame is stepped;
 * preference writes stay pending until that frame commits them. Further tests cover callbacks that
 * throw and tweens that run while the game is paused.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

// Global so that behaviours, routines and tween callbacks can all write to it; the fixture clears
// it before each test.
std::vector<std::string> g_trace;

// Writes "key" only in the frame the key goes down, and after "update", so the trace shows that
// input was already read when behaviours ran.
struct Probe : Behaviour {
    void Update() override {
        g_trace.push_back("update");
        if (Input::GetKeyDown(KeyCode::A)) g_trace.push_back("key");
    }
};

// Throws from two separate callbacks. Disabling the component silences Update, which leaves
// OnDestroy to be tested by itself.
struct Failing : Behaviour {
    void Update() override { throw std::runtime_error("update broke"); }
    void OnDestroy() override { throw std::runtime_error("destroy broke"); }
};

// Waits before the first entry, so starting the routine writes nothing; each of the next three
// frames adds one word.
Routine TraceEveryFrame() {
    for (int i = 0; i < 3; ++i) {
        co_await NextFrame{};
        g_trace.push_back("routine");
    }
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
        g_trace.clear();
    }
};

}  // namespace

TEST_F(FrameTest, StepRunsInputBehavioursRoutinesTweensThenCommits) {
    Scene::Current().CreateObject("probe")->AddComponent<Probe>();
    Routines::Start(TraceEveryFrame());
    // Ten seconds long, so the tween is still running in the one frame that is stepped and
    // contributes a single entry.
    Tween::To([](float) { g_trace.push_back("tween"); }, 0, 1, 10);
    PreferenceStore::Current().SetInt("k", 1);
    EXPECT_EQ(PreferenceStore::Current().PendingWrites(), 1u);
    Input::QueueKey(KeyCode::A, true);
    test::StepFrames(1);
    // Input is read before behaviours; routines resume after them, tweens last; the frame commits.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"update", "key", "routine", "tween"}));
    EXPECT_EQ(PreferenceStore::Current().PendingWrites(), 0u);
    EXPECT_EQ(Time::frameCount(), 1u);
}

// A callback that throws is logged and ends only its own step: the rest of the frame runs and the
// frame's writes are committed.
TEST_F(FrameTest, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
    Scene::Current().CreateObject("broken")->AddComponent<Failing>();
    // Created after the failing object, so its "update" in the trace shows that the loop carried
    // on past the exception.
    Scene::Current().CreateObject("probe")->AddComponent<Probe>();
    GameObject* doomed = Scene::Current().CreateObject("doomed");
    // Disabled so that Update cannot throw for it; the only failure logged for doomed comes from
    // OnDestroy.
    doomed->AddComponent<Failing>()->SetEnabled(false);
    Scene::Current().Destroy(doomed);
    Routines::Start(TraceEveryFrame());
    // With a duration of 0 the tween ends in the first frame, so its throwing end callback runs
    // there.
    Tween::To([](float) {}, 0, 1, 0, Ease::Linear, [] { throw std::runtime_error("end broke"); });
    PreferenceStore::Current().SetInt("k", 1);
    ASSERT_NO_THROW(test::StepFrames(1));
    EXPECT_EQ(g_trace, (std::vector<std::string>{"update", "routine"}));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "a behaviour of broken failed: update broke"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "a tween's end callback failed: end broke"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "OnDestroy of doomed failed: destroy broke"));
    // broken and probe remain. doomed is removed even though its OnDestroy threw.
    EXPECT_EQ(Scene::Current().objectCount(), 2u);
    EXPECT_EQ(PreferenceStore::Current().PendingWrites(), 0u);
    ASSERT_NO_THROW(test::StepFrames(1));
    // The second frame adds "update" and "routine" to the first two entries, so the failures did
    // not stop later frames.
    EXPECT_EQ(g_trace.size(), 4u);
}

TEST_F(FrameTest, KeyDownOnlyOnTheFrameItWentDown) {
    Scene::Current().CreateObject("probe")->AddComponent<Probe>();
    Input::QueueKey(KeyCode::A, true);
    test::StepFrames(3);  // held for three frames
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "key"), 1);
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    Input::QueueKey(KeyCode::A, false);
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
}

TEST_F(FrameTest, PointerAndTouchesBecomeFrameState) {
    Input::QueuePointer(Input::PointerAction::Down, {10, 20});
    // The touch has id 3 but is read back as index 0: GetTouch takes a position in the list, not
    // the id.
    Input::QueueTouch(3, TouchPhase::Began, {5, 5});
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vec2{10, 20}));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::QueueTouch(3, TouchPhase::Moved, {8, 5});
    test::StepFrames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The change since the last frame: from x 5 to 8, with y unchanged.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{3, 0}));
    Input::QueueTouch(3, TouchPhase::Ended, {8, 5});
    Input::QueuePointer(Input::PointerAction::Up, {11, 21});
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // An ended touch is still listed for the frame that reports its end, and is gone in the one
    // after.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    test::StepFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(FrameTest, TweensUseUnscaledTimeAndKillSkipsTheEndCallback) {
    Time::SetTimeScale(0);
    float value = 0;
    int completed = 0;
    Tween::To([&](float v) { value = v; }, 0, 10, 0.5f, Ease::Linear, [&] { ++completed; });
    // Adds 100 and not 1, so a callback that ran despite Kill would show up plainly in the count.
    TweenId killed = Tween::To([](float) {}, 0, 1, 0.5f, Ease::Linear, [&] { completed += 100; });
    test::StepFrames(15);  // 0.25 s of real time while the game is paused
    // Halfway through 0.5 seconds a linear tween from 0 to 10 is at 5.
    EXPECT_NEAR(value, 5, 0.01);
    EXPECT_TRUE(Tween::Kill(killed));
    // 35 frames in total, past the 30 the tween needs, so the value must rest exactly at its end.
    test::StepFrames(20);
    EXPECT_FLOAT_EQ(value, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::Count(), 0u);
}
