/*
 * Sends effect messages and calls to the effect, pool and carriage managers, steps the clock in
 * tenth-of-a-second frames, and checks when the objects come back. The object pool is the shared
 * state the tests lean on: an effect or label counts as finished once its object is in the idle
 * list for its key. Setup resets the world first and sends the start message last, after both
 * managers have been initialised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/Send.h"
#include "framework/ToolMgr.h"
#include "scene/FXMgr.h"
#include "scene/FxEarnProxy.h"
#include "scene/HorseMgr.h"
#include "support/Scenario.h"

namespace {

using engine::Vec3;

class FxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        InstantiateMgr::Instance().InitMsg();
        FXMgr::Instance().Init();
        Send::SendMsg(SendType::OnGameStart);
    }
    // The name is wrapped in std::string because a std::any remembers the exact type put in, and a
    // bare const char* would be a different one.
    static void Burst(const char* name, Vec3 at) { Send::SendMsg(SendType::PlayFX, MsgArgs{std::string(name), at}); }
    // The pool key is derived from the object's name, and the lookup result is dereferenced
    // unchecked, so ask this only about objects whose key already has a pool entry.
    static bool Idle(const engine::Component* c) {
        const auto& l = *InstantiateMgr::Instance().ObjectPoolDic.Find(InstantiateMgr::KeyOf(c->gameObject()->name()));
        return std::find(l.begin(), l.end(), c->gameObject()) != l.end();
    }
};

// Ten frames make one second, so a two-second life is twenty frames.
constexpr float kDt = 0.1f;

}  // namespace

TEST_F(FxTest, BurstsOverlapAndEachGoesBackTwoSecondsAfterItsOwnStart) {
    FXMgr& fx = FXMgr::Instance();
    Burst("Coin", {1, 2, 3});
    // The field holds the latest burst, so the first is kept here before the second overwrites it.
    engine::ParticleEffect* first = fx.getCoinFX;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(first->transform()->position(), (Vec3{1, 2, 3}));
    test::StepFrames(10, kDt);
    Burst("Coin", {4, 5, 6});
    engine::ParticleEffect* second = fx.getCoinFX;
    EXPECT_NE(second, first);
    EXPECT_FALSE(Idle(first));
    test::StepFrames(10, kDt);  // 2 s after the first
    EXPECT_TRUE(Idle(first));
    EXPECT_FALSE(first->gameObject()->activeSelf());
    EXPECT_FALSE(Idle(second));
    test::StepFrames(10, kDt);
    EXPECT_TRUE(Idle(second));
    // The field still points at the effect after it went back to the pool, so a non-null value
    // does not mean that something is playing.
    EXPECT_EQ(fx.getCoinFX, second);

    Burst("EXP", {0, 0, 0});
    ASSERT_NE(fx.getEXPFX, nullptr);
    EXPECT_TRUE(fx.getEXPFX->IsPlaying());
}

TEST_F(FxTest, OtherNamesAndMissingNamesPlayNothing) {
    // "Syn" is a valid name for ShowSynFX, yet a PlayFX message with it fetches nothing.
    Burst("Syn", {0, 0, 0});
    Burst("Sparkle", {0, 0, 0});
    Send::SendMsg(SendType::PlayFX);
    Send::SendMsg(SendType::PlayFX, MsgArgs{std::any{}, Vec3{}});
    EXPECT_EQ(FXMgr::Instance().getCoinFX, nullptr);
    EXPECT_EQ(FXMgr::Instance().getEXPFX, nullptr);
    EXPECT_EQ(InstantiateMgr::Instance().ObjectPoolDic.size(), 0u);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(FxTest, ATrailCloseToItsTargetGoesBackAtOnceAndActsLater) {
    int acted = 0;
    FXMgr::Instance().ShowSynFX("Syn", {10, 0, 0}, {10.2f, 0, 0}, [&] { ++acted; });
    // The two points are 0.2 apart, near enough for the trail to be pooled inside the call itself.
    engine::ParticleEffect* trail = FXMgr::Instance().synFX;
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(Idle(trail));
    EXPECT_EQ(acted, 0);
    test::StepFrames(1, kDt);
    EXPECT_EQ(acted, 0);
    test::StepFrames(1, kDt);  // 0.2 s
    EXPECT_EQ(acted, 1);
}

TEST_F(FxTest, ATrailArcsAroundTheOriginAndSlowsAsItArrives) {
    int acted = 0;
    // Start and target at the same distance from the origin, a quarter turn apart.
    const Vec3 start{100, 0, 0}, target{0, 100, 0};
    FXMgr::Instance().ShowSynFX("Syn", start, target, [&] { ++acted; });
    engine::ParticleEffect* trail = FXMgr::Instance().synFX;
    ASSERT_NE(trail, nullptr);
    EXPECT_TRUE(trail->gameObject()->activeSelf());
    float lastStep = 1e9f;
    Vec3 last = start;
    for (int i = 0; i < 10; ++i) {
        test::StepFrames(1, kDt);
        const Vec3 p = trail->transform()->position();
        // A straight-line blend would pass through (50, 50, 0), whose length is only about 70.7.
        EXPECT_NEAR(p.Length(), 100, 0.01f);  // on the circle, not the chord
        const float step = engine::Distance(p, last);
        // Halving the angle left gives steps of about 76.5, then 39, and so on down.
        EXPECT_LT(step, lastStep);
        lastStep = step;
        last = p;
    }
    // Half the way per 0.1 s frame: it arrives within a few dozen frames, then acts 0.2 s later.
    EXPECT_TRUE(test::StepUntil([&] { return Idle(trail); }, 60, kDt));
    EXPECT_EQ(acted, 0);
    test::StepFrames(2, kDt);
    EXPECT_EQ(acted, 1);
}

TEST_F(FxTest, AnEarnLabelShowsPlusTheRoundedAmountAndRetiresAfterTwoSeconds) {
    engine::GameObject* o = InstantiateMgr::Instance().GetFromObjectPool("Particle", "coinCount");
    ASSERT_NE(o, nullptr);
    FxEarnProxy* label = o->GetComponent<FxEarnProxy>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->txtEarn, nullptr);
    ASSERT_NE(label->animEarn, nullptr);
    label->SetData(5);
    EXPECT_EQ(label->txtEarn->text(), "+" + ToolMgr::Instance().ACNumToRound(5, 3));
    EXPECT_EQ(label->State(), ItemState::InUse);
    EXPECT_TRUE(o->activeSelf());
    // 1.9 s: one frame short of the end.
    test::StepFrames(19, kDt);
    EXPECT_FALSE(Idle(label));
    test::StepFrames(1, kDt);
    EXPECT_TRUE(Idle(label));
    EXPECT_EQ(label->State(), ItemState::None);
    EXPECT_FALSE(o->activeSelf());

    // Reused: its animation starts over.
    label->animEarn->Play("Fade");
    // The old state and this trigger are left behind on purpose, so SetData has to clear both.
    label->animEarn->SetTrigger("Done");
    label->SetData(1234567);
    EXPECT_EQ(label->animEarn->currentState(), "EarnShow");
    EXPECT_FALSE(label->animEarn->GetTrigger("Done"));
    EXPECT_EQ(label->txtEarn->text(), "+" + ToolMgr::Instance().ACNumToRound(1234567, 3));

    // A label the carriage showed: the carriage forgets it when it retires.
    HorseMgr::Instance().ShowEarn(7);
    ASSERT_EQ(HorseMgr::Instance().earnProxyList.size(), 1u);
    test::StepFrames(20, kDt);
    EXPECT_TRUE(HorseMgr::Instance().earnProxyList.empty());
}
