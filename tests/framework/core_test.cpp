/*
 * Tests the small services the game code leans on: singletons, saved values, the game state
 * switch, coroutines for plain objects and child lookup. Each test starts from a reset world,
 * because singletons and saved values would otherwise carry over. Log output is part of the
 * checks, as several rules show only in what is logged.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "framework/BattleMgr.h"
#include "framework/CoDelegator.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "framework/Util.h"
#include "game/GameStateMgr.h"
#include "game/Launch.h"
#include "support/Scenario.h"

namespace {

// Stands in for a game enum used as a save key; its values have gaps, so a key must come from the
// name and not the position.
enum class Kind { Minecar = 6, Carriage = 8 };

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
    }
};

// A singleton with no scene object, whose value shows whether the instance is still the same one.
struct Plain : Singleton<Plain> {
    int value = 0;
};

// A singleton that lives as a component on a scene object.
struct Hosted : SingletonMonoBehavior<Hosted> {};

struct Ticker {
    int ticks = 0;
    // Never finishes by itself and uses the object it was called on after each wait, so it has to
    // be stopped before its Ticker goes away.
    engine::Routine Tick() {
        while (true) {
            co_await engine::WaitForSeconds{0.1f};
            ++ticks;
        }
    }
};

}  // namespace
// Gives the names that enum keys are saved under: Kind::Carriage is stored as "Carriage".
FW_ENUM_NAMES(Kind, {Kind::Minecar, "Minecar"}, {Kind::Carriage, "Carriage"});

TEST_F(CoreTest, PlainSingletonIsCreatedOnceAndWipedByReset) {
    Plain::Instance().value = 5;
    EXPECT_EQ(&Plain::Instance(), &Plain::Instance());
    EXPECT_EQ(Plain::Instance().value, 5);
    engine::ResetWorld();
    // Asked before Instance is called again, since Instance would create a new object and hide the
    // wipe.
    EXPECT_FALSE(Plain::Exists());
    EXPECT_EQ(Plain::Instance().value, 0);
}

TEST_F(CoreTest, SceneSingletonIsFoundCreatedAndDuplicatesRemoveThemselves) {
    auto& scene = engine::Scene::Current();
    engine::GameObject* holder = scene.CreateObject("holder");
    Hosted* first = holder->AddComponent<Hosted>();
    EXPECT_EQ(&Hosted::Instance(), first);
    engine::GameObject* other = scene.CreateObject("other");
    other->AddComponent<Hosted>();
    // The duplicate takes its whole object with it and is marked at once, before any frame runs.
    EXPECT_TRUE(other->destroyed());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "has instance destory Hosted"));
    EXPECT_EQ(&Hosted::Instance(), first);

    // Once its object is gone, Instance makes a new object named after the type (the freed one's
    // memory may be reused, so it is told apart by its id).
    const uint64_t holderId = holder->id();
    scene.Destroy(holder);
    test::StepFrames(1);
    Hosted& made = Hosted::Instance();
    EXPECT_NE(made.gameObject()->id(), holderId);
    EXPECT_EQ(made.gameObject()->name(), "Hosted");
}

TEST_F(CoreTest, LocalSaveRules) {
    EXPECT_EQ(LocalSave::GetInt("missing", 7), 7);
    LocalSave::SetInt("two", 2);
    // The stored 2 gives false, not the default of true: the default is for missing keys.
    EXPECT_FALSE(LocalSave::GetBool("two", true));  // only 1 reads as true
    LocalSave::SetBool("flag", true);
    EXPECT_EQ(LocalSave::GetInt("flag", 0), 1);
    EXPECT_TRUE(LocalSave::GetBool("absent", true));
    LocalSave::SetInt(Kind::Carriage, 4);
    EXPECT_EQ(LocalSave::GetInt("Carriage", 1), 4);
    EXPECT_EQ(LocalSave::GetInt(Kind::Minecar, 1), 1);
    LocalSave::SetFloat("exp", 0.25f);
    EXPECT_FLOAT_EQ(LocalSave::GetFloat("exp", 0), 0.25f);
    // The key exists but holds a float, so the int getter falls back to its default.
    EXPECT_EQ(LocalSave::GetInt("exp", -1), -1);  // read with the type it was written with
    LocalSave::SetString("order", "100,1");
    EXPECT_EQ(LocalSave::GetString("order", ""), "100,1");
    EXPECT_TRUE(LocalSave::HasKey("order"));
    LocalSave::DeleteAll();
    EXPECT_FALSE(LocalSave::HasKey("order"));
}

TEST_F(CoreTest, SwitchingToTheSameStateLogsAndStillStartsTheBattle) {
    GameStateMgr& gsm = GameStateMgr::Instance();
    gsm.SwitchState(GameState::Loading);
    gsm.SwitchState(GameState::Battle);
    EXPECT_EQ(gsm.preState, GameState::Loading);
    EXPECT_EQ(BattleMgr::Instance().state, BattleState::Game);
    EXPECT_FALSE(engine::Log::Contains("The Same State, Please Check Code"));
    // Changed by hand so that the check below can tell whether the repeated switch really starts
    // the battle again.
    BattleMgr::Instance().state = BattleState::Wait;
    gsm.SwitchState(GameState::Battle);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "The Same State, Please Check Code"));
    // Even a repeated switch moves the current state into preState, so both are now Battle.
    EXPECT_EQ(gsm.preState, GameState::Battle);
    EXPECT_EQ(BattleMgr::Instance().state, BattleState::Game);
    // A value outside the named states is logged with its number.
    gsm.SwitchState(static_cast<GameState>(9));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "Undefined:9"));
}

TEST_F(CoreTest, CoDelegatorRunsAndStopsRoutinesForPlainObjects) {
    Ticker t;
    engine::RoutineHandle h = CoDelegator::Coroutine(t.Tick());
    // Frames are 1/60 s, so 0.1 s takes six of them and five ticks need 30; the extra frame
    // absorbs rounding.
    test::StepFrames(31);
    EXPECT_EQ(t.ticks, 5);
    CoDelegator::StopCoroutineEx(h);
    test::StepFrames(30);
    EXPECT_EQ(t.ticks, 5);
    CoDelegator::Coroutine(t.Tick(), "tick");
    // Stopped by name before a frame has passed, so this second routine adds no tick.
    CoDelegator::StopCoroutineEx("tick");
    test::StepFrames(30);
    EXPECT_EQ(t.ticks, 5);
}

TEST_F(CoreTest, UtilFindsTypedChildrenAndAddsMissingComponents) {
    auto& scene = engine::Scene::Current();
    engine::GameObject* root = scene.CreateObject("Root");
    // The inner call runs first, giving Root/background/txtCoin.
    engine::GameObject* leaf = scene.CreateObject("txtCoin", scene.CreateObject("background", root->transform())->transform());
    Hosted* h = Util::AddMissingComponent<Hosted>(leaf);
    EXPECT_EQ(Util::AddMissingComponent<Hosted>(leaf), h);
    EXPECT_EQ(Util::GetChildControl<Hosted>(root, "background/txtCoin"), h);
    EXPECT_EQ(Util::GetChildControl<Hosted>(root, "background/nothing"), nullptr);
    // The object is found but has no such component, which gives null just like a wrong path.
    EXPECT_EQ(Util::GetChildControl<Hosted>(root, "background"), nullptr);
    Util::SetPosZ(leaf->transform(), 3);
    EXPECT_FLOAT_EQ(leaf->transform()->localPosition().z, 3);
}
