/*
 * Drives a MoveProxy on a pooled weapon frame by frame and checks where it goes, when it stops and
 * what it reports. The fixture's Ride starts the move, the tests step frames, and results come
 * back through the finished counter and the GetWeapon listener. Arrival takes one of two paths:
 * finish at once, or, if orderCheck wants the kind, rise first and finish at the top. orderCheck
 * is static, so a test that needs an answer from it sets it before stepping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/anim/ParticleEffect.h"
#include "framework/InstantiateMgr.h"
#include "framework/Send.h"
#include "scene/MoveProxy.h"
#include "support/Scenario.h"

using engine::GameObject;
using engine::Vec3;

namespace {

struct WeaponListener {
    std::vector<std::pair<FloorType, int32_t>> got;
    // any_cast needs the exact stored types, so a sender passing a plain enum value or another
    // integer width makes this throw bad_any_cast.
    void OnGetWeapon(const MsgArgs& a) { got.emplace_back(std::any_cast<FloorType>(a[0]), std::any_cast<int32_t>(a[1])); }
};

class MoveProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::AddTemplate("Prefab/Weapon/Sword-LV2", {{"name", "Sword-LV2"}});
        // GoogleTest builds a new fixture for each test, so the listener's address has to be
        // registered again every time.
        Send::RegisterMsg(SendType::GetWeapon, {&listener, &WeaponListener::OnGetWeapon});
    }

    // A pooled weapon at `start`, started toward `end` as a floor starts it.
    MoveProxy* Ride(Vec3 start, Vec3 end, FloorType kind, int level, float speed = 2.0f) {
        item = InstantiateMgr::Instance().GetFromObjectPool("Weapon", "Sword-LV2");
        item->transform()->SetPosition(start);
        item->SetActive(true);
        auto* m = item->AddComponent<MoveProxy>();
        // The callback only counts, which lets tests tell a finish that came once from one that
        // came twice or too early.
        m->MoveInit(MoveDir::Down, end, [this] { ++finished; }, false, speed);
        m->floorType = kind;
        m->level = level;
        m->isMoveUp = false;
        return m;
    }

    WeaponListener listener;
    GameObject* item = nullptr;
    int finished = 0;
};

TEST_F(MoveProxyTest, ArrivesWhenTheAxisDistanceDropsToTheTolerance) {
    MoveProxy* m = Ride({3, 0.8f, 4.3f}, {0, 0.8f, 0}, FloorType::Sword, 0);
    float lastZ = 4.3f;
    int frames = 0;
    // The frame cap ends the loop if the item never arrives, so a broken move fails the checks
    // below instead of hanging.
    while (m->isStartMove && frames < 400) {
        test::StepFrames(1);
        ++frames;
        const float z = item->transform()->position().z;
        // The frame that ends the move is left out, since it need not cover a full step.
        if (m->isStartMove) {
            EXPECT_NEAR(lastZ - z, 2.0f * test::kFrame, 1e-4);
        }
        lastZ = z;
    }
    // 3.8 units at 2 units a second; x plays no part in the distance.
    EXPECT_NEAR(frames * test::kFrame, 1.9f, 0.05f);  // arrival is seen in the frame after it
    EXPECT_LE(item->transform()->position().z, 0.5f);
    EXPECT_EQ(item->transform()->position().x, 3);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_TRUE(listener.got.empty());
    // Further frames after arrival must not call the callback again.
    test::StepFrames(5);
    EXPECT_EQ(finished, 1);
}

TEST_F(MoveProxyTest, ALongFrameMovesAnItemOneUnitAtMost) {
    struct Case {
        MoveDir dir;
        Vec3 end, step;
    };
    for (const Case c : {Case{MoveDir::Down, {0, 0, -10}, {0, 0, -1}}, Case{MoveDir::Up, {0, 0, 10}, {0, 0, 1}},
                         Case{MoveDir::Left, {-10, 0, 0}, {-1, 0, 0}}, Case{MoveDir::Right, {10, 0, 0}, {1, 0, 0}}}) {
        MoveProxy* m = Ride({0, 0, 0}, c.end, FloorType::empty, 0);
        // Starts the move again to replace Ride's fixed Down direction. The targets are 10 units
        // off, so one step can't arrive.
        m->MoveInit(c.dir, c.end, nullptr, false, 2.0f);
        // 2 units a second for 0.6 s would be 1.2 units; the step is cut to 1.
        test::StepFrames(1, 0.6f);
        EXPECT_EQ(item->transform()->position(), c.step) << engine::EnumName(c.dir);
        item->SetActive(false);
    }
}

TEST_F(MoveProxyTest, AWantedWeaponRisesAndGoesToTheBoard) {
    MoveProxy::orderCheck.Set([](FloorType t) { return t == FloorType::Sword; });
    GameObject* fxObject = engine::Scene::Current().CreateObject("DisappearFX(Clone)");
    auto* fx = fxObject->AddComponent<engine::ParticleEffect>();
    MoveProxy* m = Ride({0, 0.8f, 1.0f}, {0, 0.8f, 0}, FloorType::Sword, 7);
    m->disFX = fx;
    ASSERT_TRUE(test::StepUntil([&] { return !m->isStartMove; }, 100));
    // Reaching the end clears isStartMove while the rise is still pending, so the callback has not
    // run yet.
    EXPECT_TRUE(m->isMoveUp);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(test::StepUntil([&] { return finished == 1; }, 200));
    EXPECT_NEAR(item->transform()->position().y, 0.8f + 2.0f, 0.5f);
    ASSERT_EQ(listener.got.size(), 1u);
    EXPECT_EQ(listener.got[0], (std::pair<FloorType, int32_t>{FloorType::Sword, 1}));
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_EQ(fxObject->transform()->position(), item->transform()->position());
    EXPECT_FALSE(item->activeSelf());
}

TEST_F(MoveProxyTest, TiersOfFloorLevels) {
    // 4 and 5, then 14 and 15, straddle tier boundaries; 15, 20 and 40 show the tier holding at 3.
    for (auto [level, tier] : {std::pair{0, 0}, {4, 0}, {5, 1}, {14, 2}, {15, 3}, {19, 3}, {20, 3}, {40, 3}})
        EXPECT_EQ(MoveProxy::Tier(level), tier) << level;
}

TEST_F(MoveProxyTest, ABoardThatFillsDuringTheRiseGetsNothing) {
    bool wanted = true;
    MoveProxy::orderCheck.Set([&](FloorType) { return wanted; });
    GameObject* fxObject = engine::Scene::Current().CreateObject("fx");
    auto* fx = fxObject->AddComponent<engine::ParticleEffect>();
    // 0.2 units from the end is already within the 0.5 tolerance, so a few frames are enough to
    // begin the rise.
    MoveProxy* m = Ride({0, 0.8f, 0.2f}, {0, 0.8f, 0}, FloorType::Axe, 20);
    m->disFX = fx;
    test::StepFrames(3);
    ASSERT_TRUE(m->isMoveUp);
    // The answer changes mid-rise, so delivery depends on asking orderCheck again at the top;
    // finishing does not.
    wanted = false;
    ASSERT_TRUE(test::StepUntil([&] { return finished == 1; }, 200));
    EXPECT_TRUE(listener.got.empty());
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_FALSE(item->activeSelf());
}

TEST_F(MoveProxyTest, OreNeverRises) {
    // Every kind is wanted here, so only the empty kind itself can keep the item from rising.
    MoveProxy::orderCheck.Set([](FloorType) { return true; });
    MoveProxy* m = Ride({0, 0, 0.3f}, {0, 0, 0}, FloorType::empty, 0, 3.0f);
    test::StepFrames(1);
    EXPECT_FALSE(m->isMoveUp);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(listener.got.empty());
}

}  // namespace
