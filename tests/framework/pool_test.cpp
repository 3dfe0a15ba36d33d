/*
 * Tests two object pools: the one in InstantiateMgr, which fills its lists in pairs and is emptied
 * when the game starts, and ObjectPool, which caches templates and reuses recycled objects.
 * Objects are requested, given back and requested again, and the tests compare pointers, parents,
 * active flags and idle counts. The first pool hears of the game start only between InitMsg and
 * ClearMsg, so tests that need its idle parent call InitMsg before sending the message.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "framework/InstantiateMgr.h"
#include "framework/ObjectPool.h"
#include "framework/Send.h"

using engine::GameObject;
using engine::Scene;

namespace {

// Provides three templates, a count over the whole scene and short access to the pool.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::AddTemplate("Prefab/Particle/GetCoinFX", {{"name", "GetCoinFX"}});
        engine::Resources::AddTemplate("Prefab/Particle/DisappearFX", {{"name", "DisappearFX"}});
        engine::Resources::AddTemplate("Prefab/Floor/Floor", {{"name", "Floor"}, {"children", {{{"name", "House"}}}}});
    }

    // Objects in the whole scene with that name.
    static int Count(const std::string& name) {
        int n = 0;
        // A std::function because the lambda has to call itself by name. Inactive objects are
        // counted as well, which is what makes idle ones visible to the tests.
        std::function<void(engine::Transform*)> walk = [&](engine::Transform* t) {
            if (t->gameObject()->name() == name) ++n;
            for (auto* c : t->children()) walk(c);
        };
        for (auto* r : Scene::Current().roots()) walk(r);
        return n;
    }

    // Taken after the reset in SetUp, which frees the singletons of the previous test.
    struct PoolRef {
        // Looks the instance up on each use, so no pointer from before a reset is kept.
        InstantiateMgr* operator->() const { return &InstantiateMgr::Instance(); }
    } pool;
};

// A list with fewer than two idle objects gets two more before one is handed out. The first
// request goes 0 → 2 → 1 idle, the second 1 → 3 → 2, which makes four objects in all.
TEST_F(PoolTest, RefillsTwoAtATimeAndNeverHandsOutTheLastObject) {
    GameObject* first = pool->GetFromObjectPool("Particle", "GetCoinFX");
    GameObject* second = pool->GetFromObjectPool("Particle", "GetCoinFX");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(Count("GetCoinFX(Clone)"), 4);
    EXPECT_EQ(pool->IdleCount("GetCoinFX"), 2u);
    // Handed out as it lay in the pool: inactive.
    EXPECT_FALSE(first->activeSelf());

    pool->GetFromObjectPool("Particle", "GetCoinFX");
    EXPECT_EQ(Count("GetCoinFX(Clone)"), 4);
    // Two were idle, so this request needed no refill and only took one away.
    EXPECT_EQ(pool->IdleCount("GetCoinFX"), 1u);

    // Never given back: the list refills rather than waiting for it.
    pool->GetFromObjectPool("Particle", "GetCoinFX");
    EXPECT_EQ(Count("GetCoinFX(Clone)"), 6);
    // One idle object was left, so two are made and the oldest is taken: 1 + 2 − 1 = 2.
    EXPECT_EQ(pool->IdleCount("GetCoinFX"), 2u);
}

TEST_F(PoolTest, GivenBackObjectsGoToTheSceneRootAndComeBackOldestFirst) {
    // Has to come before the message, because it is what makes the pool listen for the game start.
    pool->InitMsg();
    Send::SendMsg(SendType::OnGameStart);  // makes the idle parent
    GameObject* a = pool->GetFromObjectPool("Particle", "GetCoinFX");
    ASSERT_NE(pool->poolTF, nullptr);
    GameObject* holder = Scene::Current().CreateObject("holder");
    // Puts the object under a parent and makes it active, so that the return has something to
    // undo.
    a->transform()->SetParent(holder->transform());
    a->SetActive(true);

    pool->RecoveryObject(a);
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool->IdleCount("GetCoinFX"), 2u);

    // The list is [b, a]: b comes first, then a, which keeps no parent.
    GameObject* b = pool->GetFromObjectPool("Particle", "GetCoinFX");
    EXPECT_NE(b, a);
    EXPECT_EQ(b->transform()->parent(), pool->poolTF);
    // Only a is idle now, so two new objects are added, but behind it; a is still the first to go
    // out.
    GameObject* again = pool->GetFromObjectPool("Particle", "GetCoinFX");
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->transform()->parent(), nullptr);
}

// Lists are found by the object's name without its "(Clone)" ending. One name here has the ending
// but no list, the other is shorter than the ending itself, and null is accepted too. None of them
// may cause a change or a warning.
TEST_F(PoolTest, UnknownNamesAreLeftActiveWhereTheyAre) {
    GameObject* holder = Scene::Current().CreateObject("holder");
    GameObject* never = Scene::Current().CreateObject("Stray(Clone)", holder->transform());
    GameObject* shortName = Scene::Current().CreateObject("x", holder->transform());
    pool->RecoveryObject(never);
    pool->RecoveryObject(shortName);
    pool->RecoveryObject(nullptr);
    for (GameObject* o : {never, shortName}) {
        EXPECT_TRUE(o->activeSelf());
        EXPECT_EQ(o->transform()->parent(), holder->transform());
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);
}

// The game start drops the lists but destroys nothing: objects in use and forgotten idle ones both
// stay in the scene.
TEST_F(PoolTest, GameStartForgetsIdleObjectsAndMakesANewRoot) {
    pool->InitMsg();
    // Filled before the game starts: no idle parent yet.
    GameObject* early = pool->GetFromObjectPool("Particle", "DisappearFX");
    EXPECT_EQ(pool->poolTF, nullptr);
    EXPECT_EQ(early->transform()->parent(), nullptr);
    GameObject* inUse = pool->GetFromObjectPool("Particle", "GetCoinFX");
    inUse->SetActive(true);

    Send::SendMsg(SendType::OnGameStart);
    engine::Transform* firstRoot = pool->poolTF;
    ASSERT_NE(firstRoot, nullptr);
    EXPECT_EQ(firstRoot->gameObject()->name(), "ObjectPool");
    EXPECT_EQ(pool->IdleCount("GetCoinFX"), 0u);
    EXPECT_TRUE(pool->ObjectPoolDic.empty());

    // A return before the next request finds no list: the object stays active in place.
    pool->RecoveryObject(inUse);
    EXPECT_TRUE(inUse->activeSelf());

    // The forgotten idle objects are never handed out again.
    GameObject* fresh = pool->GetFromObjectPool("Particle", "GetCoinFX");
    // Two objects from before the start, one in use and one forgotten, plus the two just made.
    EXPECT_EQ(Count("GetCoinFX(Clone)"), 4);
    EXPECT_EQ(fresh->transform()->parent(), firstRoot);

    Send::SendMsg(SendType::OnGameStart);
    EXPECT_NE(pool->poolTF, firstRoot);
    // The earlier root is left in the scene beside the new one.
    EXPECT_EQ(Count("ObjectPool"), 2);
    EXPECT_TRUE(pool->ObjectPoolDic.empty());

    pool->ClearMsg();
    engine::Transform* second = pool->poolTF;
    // After ClearMsg the message no longer reaches the pool, so its root stays the same.
    Send::SendMsg(SendType::OnGameStart);
    EXPECT_EQ(pool->poolTF, second);
}

// A second entry in the list would let one object be handed out to two users, so the repeated
// return is refused with a warning.
TEST_F(PoolTest, ASecondReturnOfAnIdleObjectIsReportedAndIgnored) {
    GameObject* a = pool->GetFromObjectPool("Particle", "GetCoinFX");
    pool->RecoveryObject(a);
    pool->RecoveryObject(a);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "GetCoinFX(Clone)"));
    EXPECT_EQ(pool->IdleCount("GetCoinFX"), 2u);
    // Handed out once, then no longer idle: a later return is an ordinary one.
    pool->GetFromObjectPool("Particle", "GetCoinFX");
    GameObject* back = pool->GetFromObjectPool("Particle", "GetCoinFX");
    EXPECT_EQ(back, a);
    pool->RecoveryObject(a);
    // Still the one warning from the double return; the last return added none.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 1u);
}

// Both ways of asking give null, and the log shows the full path put together from folder and
// name.
TEST_F(PoolTest, AMissingTemplateYieldsNothingAndIsLogged) {
    EXPECT_EQ(pool->GetFromObjectPool("Particle", "NoSuchFX"), nullptr);
    EXPECT_EQ(pool->GetObject("Particle", "NoSuchFX"), nullptr);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Prefab/Particle/NoSuchFX"));
}

// GetObject makes a fresh object that is active at once, unlike the inactive ones from the pool's
// lists.
TEST_F(PoolTest, GetObjectPlacesANewParentlessObject) {
    GameObject* o = pool->GetObject("Particle", "GetCoinFX", {1, 2, 3});
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "GetCoinFX(Clone)");
    EXPECT_EQ(o->transform()->parent(), nullptr);
    EXPECT_EQ(o->transform()->position(), (engine::Vec3{1, 2, 3}));
    EXPECT_TRUE(o->activeSelf());
}

// Templates are cached under their own name, "Floor", while recycled objects are kept under the
// instance name, "Floor(Clone)".
TEST_F(PoolTest, FrameworkPoolCachesTemplatesAndReusesRecycledObjects) {
    ObjectPool& fw = ObjectPool::Instance();
    GameObject* parent = Scene::Current().CreateObject("Floor");
    parent->transform()->SetLocalPosition({10, 0, 0});

    GameObject* a = fw.Get("Floor", "Floor", parent->transform(), false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Floor(Clone)");
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    EXPECT_NE(a->transform()->Find("House"), nullptr);
    ASSERT_EQ(fw.GODic.size(), 1u);
    EXPECT_EQ(fw.GODic.begin()->first, "Floor");

    // Cached: a second one is built from the cache even though the path is wrong now.
    GameObject* b = fw.Get("Nowhere", "Floor", parent->transform(), false);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Error, "Nowhere"));

    // Recycled and taken again: same object, keeps its world place, reset when asked.
    a->transform()->SetLocalPosition({1, 0, 0});
    EXPECT_EQ(fw.Recycle(a, true), a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(fw.poolDic["Floor(Clone)"].size(), 1u);
    GameObject* other = Scene::Current().CreateObject("Other");
    // This overload takes no folder, so it can only use recycled objects or cached templates.
    GameObject* again = fw.Get("Floor", other->transform(), false);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform()->position(), (engine::Vec3{11, 0, 0}));
    fw.Recycle(again, false);
    // Recycled with false, the object stays under the parent it had.
    EXPECT_EQ(again->transform()->parent(), other->transform());
    GameObject* reset = fw.Get("Floor", parent->transform(), true);
    EXPECT_EQ(reset, a);
    // With true as the last argument the local position is set to zero, so the old world place is
    // given up.
    EXPECT_EQ(reset->transform()->localPosition(), (engine::Vec3{0, 0, 0}));

    fw.Clear();
    EXPECT_TRUE(fw.GODic.empty());
    EXPECT_TRUE(fw.poolDic.empty());
    // With the cache empty and no folder to load from, there is nothing to build and the result is
    // null.
    EXPECT_EQ(fw.Get("Missing", parent->transform(), true), nullptr);
}

}  // namespace
