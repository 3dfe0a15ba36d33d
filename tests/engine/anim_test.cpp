/*
 * Drives the Animator and ParticleEffect components through simulated frames and checks what they
 * remember and how long they run. A test attaches a component to a new scene object, calls it,
 * steps the frame loop and reads the state back through its getters. Both components measure
 * scaled game time, so the tests move time only by stepping and hold it by setting the time scale
 * to 0. The last test also goes through templates, because an effect's start and stop depend on
 * whether its object is active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

// The scene and clock are global, so every test begins with a world reset; this also undoes a time
// scale of 0 left by the test before.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }
    // Each call makes a new object, so two components made this way never share one. The scene
    // holds the object; the test must not delete the pointer.
    template <class T>
    static T* Make(const std::string& name = "o") {
        return Scene::Current().CreateObject(name)->AddComponent<T>();
    }
};

TEST_F(AnimTest, AnimatorKeepsStatesPlayedAndTheirTime) {
    auto* a = Make<Animator>();
    a->SetDefaultState("idle");
    EXPECT_EQ(a->currentState(), "idle");
    test::StepSeconds(1);
    a->Play("FloorShow");
    EXPECT_EQ(a->currentState(), "FloorShow");
    EXPECT_EQ(a->stateTime(), 0);
    test::StepSeconds(0.5f);
    EXPECT_NEAR(a->stateTime(), 0.5, 1e-4);
    a->Play("FloorShow");  // again: from its start
    EXPECT_EQ(a->stateTime(), 0);
    Time::SetTimeScale(0);  // a paused game holds its animations
    test::StepSeconds(1);
    EXPECT_EQ(a->stateTime(), 0);
    // Only the two Play calls count; entering the default state "idle" does not.
    EXPECT_EQ(a->playCount(), 2u);
    EXPECT_TRUE(a->HasPlayed("FloorShow"));
    EXPECT_FALSE(a->HasPlayed("BoxGet"));
    // A setting changed later does not jump the state.
    a->SetDefaultState("rest");
    EXPECT_EQ(a->currentState(), "FloorShow");
}

TEST_F(AnimTest, AnimatorHistoryIsBoundedAndKeepsTheNewest) {
    auto* a = Make<Animator>();
    // Five entries over the limit, so s0 to s4 and t0 to t4 fall out of the two histories and s5
    // and t5 become the oldest kept.
    const std::size_t n = Animator::kHistory + 5;
    for (std::size_t i = 0; i < n; ++i) {
        a->Play("s" + std::to_string(i));
        a->SetTrigger("t" + std::to_string(i));
    }
    ASSERT_EQ(a->statesPlayed().size(), Animator::kHistory);
    ASSERT_EQ(a->triggersSet().size(), Animator::kHistory);
    EXPECT_EQ(a->statesPlayed().front(), "s5");
    EXPECT_EQ(a->statesPlayed().back(), "s" + std::to_string(n - 1));
    EXPECT_EQ(a->triggersSet().front(), "t5");
    // The count is a separate total: it goes on past kHistory, while HasPlayed below looks only at
    // names still in the history.
    EXPECT_EQ(a->playCount(), n);
    EXPECT_FALSE(a->HasPlayed("s4"));
    EXPECT_TRUE(a->HasPlayed("s5"));
    // Every trigger set stays set until reset.
    EXPECT_EQ(a->triggers().size(), n);
}

TEST_F(AnimTest, TriggersAndBoolsUntilResetOrRebind) {
    auto* a = Make<Animator>();
    a->SetDefaultState("idle");
    a->SetTrigger("Close");
    a->SetTrigger("Close");  // set twice: one trigger
    a->SetTrigger("Open");
    // triggers() holds what is set now, without duplicates and in the order first set;
    // triggersSet() is the log of calls, so it shows "Close" twice.
    EXPECT_EQ(a->triggers(), (std::vector<std::string>{"Close", "Open"}));
    EXPECT_EQ(a->triggersSet(), (std::vector<std::string>{"Close", "Close", "Open"}));
    test::StepFrames(5);
    EXPECT_TRUE(a->GetTrigger("Close"));
    a->ResetTrigger("Close");
    // Resetting a name that was never set is accepted and leaves the others alone.
    a->ResetTrigger("never set");
    EXPECT_FALSE(a->GetTrigger("Close"));
    EXPECT_TRUE(a->GetTrigger("Open"));

    EXPECT_FALSE(a->GetBool("run"));  // never set
    a->SetBool("run", true);
    a->SetBool("full", true);
    a->SetBool("run", false);
    a->SetBool("run", true);
    EXPECT_TRUE(a->GetBool("run"));
    // Four SetBool calls but two names: setting a bool again replaces its value.
    EXPECT_EQ(a->bools().size(), 2u);

    // Moves away from the default state and lets time pass, so that Rebind has a state, a time, a
    // trigger and two bools to undo.
    a->Play("walk");
    test::StepSeconds(1);
    a->Rebind();
    EXPECT_EQ(a->currentState(), "idle");
    EXPECT_EQ(a->stateTime(), 0);
    EXPECT_TRUE(a->triggers().empty());
    EXPECT_FALSE(a->GetBool("run"));
    EXPECT_FALSE(a->GetBool("full"));
}

TEST_F(AnimTest, ParticleEffectPlaysForItsDurationInGameTime) {
    auto* p = Make<ParticleEffect>();
    p->SetDuration(0.5f);
    EXPECT_FALSE(p->IsPlaying());
    p->Play();
    EXPECT_TRUE(p->IsPlaying());
    // At 60 frames a second the burst ends after about 30 frames; the limit of 100 makes a burst
    // that never ends fail instead of hanging.
    EXPECT_TRUE(test::StepUntil([&] { return !p->IsPlaying(); }, 100));
    // The end is noticed only at a frame step, so elapsed may be off by up to one frame.
    EXPECT_NEAR(p->elapsed(), 0.5, 1.0 / 60 + 1e-6);
    // Played again it starts over; stopped it is over at once.
    p->Play();
    test::StepSeconds(0.25f);
    EXPECT_TRUE(p->IsPlaying());
    p->Stop();
    EXPECT_FALSE(p->IsPlaying());
    // Looping bursts go on; time scale 0 holds a burst.
    p->SetLoop(true);
    p->Play();
    test::StepSeconds(3);
    EXPECT_TRUE(p->IsPlaying());
    // With looping off, three seconds would end the 0.5 second burst, so only the time scale can
    // keep it playing.
    p->SetLoop(false);
    p->Play();
    Time::SetTimeScale(0);
    test::StepSeconds(3);
    EXPECT_TRUE(p->IsPlaying());
}

// Pooled effects: going back to the pool stops them; with playOnAwake they play whenever they
// come out again, and only then.
TEST_F(AnimTest, ParticleEffectFollowsItsObjectsActivity) {
    GameObject* o = Scene::Current().CreateObject("fx");
    auto* once = o->AddComponent<ParticleEffect>();
    // This effect has no playOnAwake, so activating its object again must not restart it.
    once->Play();
    o->SetActive(false);
    EXPECT_FALSE(once->IsPlaying());
    o->SetActive(true);
    EXPECT_FALSE(once->IsPlaying());

    // Built inactive from a template (as a pool builds), then taken out.
    const nlohmann::json burstNode = {{"type", "ParticleEffect"}, {"duration", 1}, {"playOnAwake", true}};
    Resources::AddTemplate("Test/Pooled", {{"active", false}, {"components", nlohmann::json::array({burstNode})}});
    Resources::AddTemplate("Test/Live", {{"components", nlohmann::json::array({burstNode})}});
    GameObject* pooled = Instantiate("Test/Pooled");
    ASSERT_NE(pooled, nullptr);
    auto* burst = pooled->GetComponent<ParticleEffect>();
    ASSERT_NE(burst, nullptr);
    EXPECT_FALSE(burst->IsPlaying());
    // Longer than the one second burst: time spent inactive must neither start it nor use it up,
    // which elapsed 0 confirms below.
    test::StepSeconds(2);
    pooled->SetActive(true);
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_EQ(burst->elapsed(), 0);
    pooled->SetActive(false);
    EXPECT_FALSE(burst->IsPlaying());

    // The same component in an active template plays as soon as Instantiate returns, before any
    // frame runs.
    GameObject* live = Instantiate("Test/Live");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->GetComponent<ParticleEffect>()->IsPlaying());
}

}  // namespace
