#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

std::vector<std::string> g_destroyed;  // object names, in the order their OnDestroy ran

// Records its object's OnDestroy and runs `then` from it.
struct Hook : Behaviour {
    std::function<void()> then;
    void OnDestroy() override {
        g_destroyed.push_back(gameObject()->name());
        if (then) then();
    }
};

struct Counter : Behaviour {
    int updates = 0;
    void Update() override { ++updates; }
};

// Moves its object every frame from a routine, and starts more of the same as it goes.
struct Ticker : Behaviour {
    int ticks = 0;
    float value = 0;
    Routine Tick() {
        while (true) {
            co_await NextFrame{};
            ++ticks;
            transform()->Translate({0, 1, 0});
        }
    }
    void OnDestroy() override {
        Tween::LocalMove(transform(), {0, 0, 5}, 1);
        Routines::Start(Tick(), this);
    }
};

Routine Count(int* n) {
    while (true) {
        co_await NextFrame{};
        ++*n;
    }
}

// Its frame holds `kept` while it waits.
Routine Keep(std::shared_ptr<int> kept) {
    co_await WaitForSeconds{100};
    ++*kept;
}

class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
        g_destroyed.clear();
    }
    static GameObject* Make(const std::string& name, std::function<void()> then = {}, Transform* parent = nullptr) {
        GameObject* o = Scene::Current().CreateObject(name, parent);
        o->AddComponent<Hook>()->then = std::move(then);
        return o;
    }
};

}  // namespace

// Left running, any of these would write into the object's freed memory on the next frames.
TEST_F(LifetimeTest, DestroyingAnObjectEndsItsTweensAndRoutinesAndWhatItsOnDestroyStarts) {
    Scene& s = Scene::Current();
    GameObject* o = s.CreateObject("mover");
    auto* ticker = o->AddComponent<Ticker>();
    Routines::Start(ticker->Tick(), ticker);  // a component's routine
    Routines::Start(ticker->Tick(), o);       // one the object owns
    int ended = 0;
    const TweenId move = Tween::LocalMove(o->transform(), {10, 0, 0}, 1, Ease::Linear, [&] { ++ended; });
    const TweenId grow = Tween::Scale(o->transform(), {2, 2, 2}, 1, Ease::Linear, [&] { ++ended; });
    const TweenId set = Tween::To([ticker](float v) { ticker->value = v; }, 0, 1, 1, Ease::Linear, [&] { ++ended; }, ticker);
    // Others' routines and tweens go on.
    int otherTicks = 0;
    const RoutineHandle other = Routines::Start(Count(&otherTicks));
    const TweenId free = Tween::To([](float) {}, 0, 1, 5);

    test::StepSeconds(0.5f);
    EXPECT_EQ(ticker->ticks, 60);
    s.Destroy(o);
    test::StepFrames(1);  // the end of this frame frees it
    EXPECT_EQ(s.objectCount(), 0u);
    for (TweenId id : {move, grow, set}) EXPECT_FALSE(Tween::IsActive(id));
    EXPECT_TRUE(Tween::IsActive(free));
    EXPECT_EQ(Tween::Count(), 1u);
    EXPECT_TRUE(Routines::IsRunning(other));
    EXPECT_EQ(Routines::Count(), 1u);

    test::StepSeconds(1);
    EXPECT_EQ(ended, 0);  // ended, not completed
    EXPECT_EQ(otherTicks, 91);
}

TEST_F(LifetimeTest, TearingTheSceneDownEndsWhatItsObjectsOwn) {
    GameObject* o = Scene::Current().CreateObject("mover");
    auto* ticker = o->AddComponent<Ticker>();
    Routines::Start(ticker->Tick(), ticker);
    Tween::LocalMove(o->transform(), {10, 0, 0}, 1);
    Scene::ResetCurrent();
    EXPECT_EQ(Routines::Count(), 0u);
    EXPECT_EQ(Tween::Count(), 0u);
    test::StepFrames(2);
}

// The walk of destroyed objects has passed C and B (made earlier) by the time A's OnDestroy
// destroys B, and B's destroys C: each still gets its OnDestroy once, in the same frame.
TEST_F(LifetimeTest, ObjectsDestroyedFromOnDestroyAreFlushedInTheSameFrameOnce) {
    Scene& s = Scene::Current();
    GameObject* c = Make("C");
    GameObject* b = Make("B", [&] { s.Destroy(c); });
    GameObject* a = nullptr;
    a = Make("A", [&] {
        s.Destroy(b);
        s.Destroy(a);  // again: no second call
    });
    Make("A child", {}, a->transform());
    Make("bystander");
    s.Destroy(a);
    test::StepFrames(1);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"A", "A child", "B", "C"}));
    EXPECT_EQ(s.objectCount(), 1u);
    EXPECT_EQ(s.FindByName("B"), nullptr);
    test::StepFrames(3);
    EXPECT_EQ(g_destroyed.size(), 4u);
}

// OnDestroy that makes objects grows the list being walked. What it makes elsewhere lives on and
// steps from the next frame; what it hangs under the dying object goes with it.
TEST_F(LifetimeTest, ObjectsCreatedFromOnDestroySurviveAndChildrenOfTheDyingGoWithIt) {
    Scene& s = Scene::Current();
    std::vector<Counter*> made;
    GameObject* dying = nullptr;
    dying = Make("dying", [&] {
        for (int i = 0; i < 100; ++i)
            made.push_back(s.CreateObject("made " + std::to_string(i))->AddComponent<Counter>());
        Make("late child", {}, dying->transform());
    });
    Make("bystander");  // walked after the list has moved
    s.Destroy(dying);
    test::StepFrames(1);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"dying", "late child"}));
    EXPECT_EQ(s.objectCount(), 101u);
    EXPECT_EQ(s.roots().size(), 101u);
    EXPECT_EQ(s.FindByName("late child"), nullptr);
    test::StepFrames(1);
    for (Counter* c : made) EXPECT_EQ(c->updates, 1);
}

// What a program leaves waiting when it ends: frames and callbacks are released, not kept.
TEST_F(LifetimeTest, EndWorldReleasesWaitingRoutinesAndTweens) {
    auto held = std::make_shared<int>(0);
    Routines::Start(Keep(held));
    Tween::To([held](float) {}, 0, 1, 100);
    Scene::Current().CreateObject("left")->AddComponent<Ticker>();
    test::StepFrames(2);
    EXPECT_EQ(held.use_count(), 3);
    EndWorld();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_EQ(Scene::Current().objectCount(), 0u);
}
