/*
 * Checks coroutine routines through their life: how waits are timed, what stopping does, and how
 * nested and failing routines end. A test starts a routine with Routines::Start, steps the world
 * by whole frames, then reads what the routine wrote. Recorder and Sized are locals of the test
 * that their member coroutines reach through this, so they must outlive the routines still
 * running. SetUp resets the world first, because the expected times count from a clock at zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

struct Recorder {
    std::vector<double> at;  // game time when each step ran
    // The loop counter and both arguments live in the coroutine frame. A new wait begins only once
    // the previous one has ended, so Waits(0.1f, 5) records at about 0.1, 0.2 and so on.
    Routine Waits(float seconds, int times) {
        for (int i = 0; i < times; ++i) {
            co_await WaitForSeconds{seconds};
            at.push_back(Time::time());
        }
    }
    Routine Realtime(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        at.push_back(Time::unscaledTime());
    }
    Routine Child() {
        co_await WaitForSeconds{0.1f};
        at.push_back(1);
    }
    Routine Parent() {
        at.push_back(0);
        co_await Child();
        at.push_back(2);
    }
    Routine Fails() {
        // Waiting a frame first makes the throw happen inside a frame step and not inside
        // Routines::Start.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

// Routines whose frames differ in size: each value is kept across its wait, so it lives in the frame.
struct Sized {
    std::vector<int> done;
    template <std::size_t N>
    Routine Holds(int id) {
        std::array<int, N> kept{};
        kept.fill(id);
        co_await WaitForSeconds{0.05f};
        const bool intact = std::all_of(kept.begin(), kept.end(), [id](int v) { return v == id; });
        // Ids start at 1, so a damaged array shows up as a negative entry that matches no expected
        // id.
        done.push_back(intact ? id : -id);
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }
};

}  // namespace

TEST_F(RoutineTest, ScaledWaitsFollowGameTime) {
    Recorder r;
    Routines::Start(r.Waits(0.5f, 2));
    test::StepFrames(29);
    EXPECT_TRUE(r.at.empty());
    test::StepFrames(1);  // 30 frames of 1/60 s reach 0.5 s
    ASSERT_EQ(r.at.size(), 1u);
    EXPECT_NEAR(r.at[0], 0.5, 1e-4);
    Time::SetTimeScale(0.5f);  // half speed: the second wait takes twice the frames
    test::StepFrames(59);
    EXPECT_EQ(r.at.size(), 1u);
    // At half speed 0.5 s of game time needs 60 frames. After 59 the wait is still open, and
    // stepping two more leaves a frame for rounding.
    test::StepFrames(2);
    EXPECT_EQ(r.at.size(), 2u);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, RealtimeWaitsIgnoreTheTimeScale) {
    Recorder r;
    Time::SetTimeScale(0);
    Routines::Start(r.Realtime(0.25f));
    test::StepFrames(16);
    ASSERT_EQ(r.at.size(), 1u);
    EXPECT_NEAR(r.at[0], 0.25, 0.02);
}

TEST_F(RoutineTest, ZeroWaitStillYieldsAFrame) {
    Recorder r;
    Routines::Start(r.Waits(0, 1));
    EXPECT_TRUE(r.at.empty());
    test::StepFrames(1);
    EXPECT_EQ(r.at.size(), 1u);
}

TEST_F(RoutineTest, StopByHandleEndsTheRoutine) {
    Recorder r;
    RoutineHandle h = Routines::Start(r.Waits(0.1f, 5));
    EXPECT_TRUE(Routines::IsRunning(h));
    test::StepFrames(7);
    EXPECT_EQ(r.at.size(), 1u);
    EXPECT_TRUE(Routines::Stop(h));
    EXPECT_FALSE(Routines::IsRunning(h));
    test::StepFrames(60);
    EXPECT_EQ(r.at.size(), 1u);
    EXPECT_FALSE(Routines::Stop(h));
}

TEST_F(RoutineTest, AwaitedChildRunsToItsEndFirst) {
    Recorder r;
    Routines::Start(r.Parent());
    EXPECT_EQ(r.at, (std::vector<double>{0}));
    test::StepFrames(10);
    EXPECT_EQ(r.at, (std::vector<double>{0, 1, 2}));
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
    Recorder r;
    Routines::Start(r.Fails());
    test::StepFrames(2);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "boom"));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, StopAllAndStopByNameGoByOwner) {
    Recorder a, b, c;
    GameObject* one = Scene::Current().CreateObject("one");
    GameObject* two = Scene::Current().CreateObject("two");
    Routines::Start(a.Waits(0.1f, 3), one);
    Routines::Start(b.Waits(0.1f, 3), two, "tick");
    Routines::Start(c.Waits(0.1f, 3), one->transform(), "tick");  // another owner of the same object
    // What counts is the exact owner given to Start: c belongs to the transform, so stopping the
    // object leaves it running, and sharing the name "tick" does not expose it to a stop aimed at
    // two.
    Routines::StopAll(one);
    EXPECT_EQ(Routines::StopByName(two, "tick"), 1);
    test::StepFrames(30);
    EXPECT_TRUE(a.at.empty());
    EXPECT_TRUE(b.at.empty());
    EXPECT_EQ(c.at.size(), 3u);
}

TEST_F(RoutineTest, FramesOfEverySizeKeepTheirStateWhenEndedFramesAreReused) {
    Sized s;
    std::vector<int> expected;
    for (int round = 0; round < 3; ++round) {
        const int base = round * 10;
        Routines::Start(s.Holds<1>(base + 1));
        const RoutineHandle stopped = Routines::Start(s.Holds<100>(base + 2));
        Routines::Start(s.Holds<100>(base + 3));
        Routines::Start(s.Holds<1000>(base + 4));  // past the pooled sizes
        Routines::Start(s.Holds<30>(base + 5));
        Routines::Stop(stopped);
        test::StepFrames(10);
        // The waits are equally long, so the routines finish in the order they started. Id base +
        // 2 is absent because it was stopped before its wait ended; round 1 gives 11, 13, 14, 15.
        expected.insert(expected.end(), {base + 1, base + 3, base + 4, base + 5});
    }
    EXPECT_EQ(s.done, expected);
    EXPECT_EQ(Routines::Count(), 0u);
}
