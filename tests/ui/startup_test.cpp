/*
 * Starts the whole game through Launch on an emptied world and checks the state it settles in
 * after one frame and again after 120 more. The main screen must be the only open window, and the
 * game start must have been posted exactly once. It also reads the message table to check that
 * handlers sharing a message were registered in the order they rely on. The world is reset, the
 * asset root set and the counter registered before the Launch object exists, because starting
 * needs the assets and posts the message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "framework/InstantiateMgr.h"
#include "framework/LoadingWindow.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "framework/WindowMgr.h"
#include "game/Launch.h"
#include "model/FactoryMgr.h"
#include "scene/FXMgr.h"
#include "scene/FactoryViewMgr.h"
#include "scene/HorseMgr.h"
#include "support/Scenario.h"
#include "ui/BattleWindow.h"

namespace {

// Counts posts of one message and ignores their arguments.
struct Counter {
    int posts = 0;
    void On(const MsgArgs&) { ++posts; }
};

}  // namespace

TEST(StartupTest, TheMainScreenOpensAloneAndTheGameStartReachesPoolsCarriageAndEffectsOnce) {
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    Counter counter;
    Send::RegisterMsg(SendType::OnGameStart, {&counter, &Counter::On});
    engine::Scene::Current().CreateObject("Launch")->AddComponent<Launch>();
    test::StepFrames(1);
    ASSERT_FALSE(Launch::Instance().startFailed()) << Launch::Instance().startError();

    EXPECT_EQ(WindowMgr::Instance().openList, (std::vector<std::string>{"BattleWindow"}));
    LoadingWindow* loading = LoadingWindow::Created();
    ASSERT_NE(loading, nullptr);  // it was opened while the game loaded
    EXPECT_FALSE(loading->hasOpen);
    EXPECT_FALSE(loading->gameObject()->activeSelf());
    EXPECT_EQ(counter.posts, 1);

    // The handlers of the shared kinds, in registration order. The game start: the pools, the
    // carriage, the effects; a coin change: the factory view, the carriage, the main screen; a floor
    // upgrade: the factory model raises the level before the factory view sees it.
    auto expectOrder = [](SendType kind, const std::vector<const void*>& expected) {
        // Compares positions in the table, so other handlers may stand in between, as the counter
        // does for the game start. A target that is not registered gets the table's size as its
        // position and fails the first check.
        std::vector<const void*> targets;
        for (const auto& c : Send::Instance().broadcastTable[kind]) targets.push_back(c.target());
        std::vector<long> at;
        for (const void* t : expected) at.push_back(std::find(targets.begin(), targets.end(), t) - targets.begin());
        for (std::size_t i = 0; i < at.size(); ++i) {
            EXPECT_LT(at[i], static_cast<long>(targets.size())) << engine::EnumName(kind) << " handler " << i;
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << engine::EnumName(kind) << " handler " << i;
            }
        }
    };
    expectOrder(SendType::OnGameStart, {&InstantiateMgr::Instance(), &HorseMgr::Instance(), &FXMgr::Instance()});
    // The pointer serves as a handler target below, so it must exist before the table is searched
    // for it.
    ASSERT_NE(BattleWindow::Created(), nullptr);
    expectOrder(SendType::CoinChange,
                {&FactoryViewMgr::Instance(), &HorseMgr::Instance(), BattleWindow::Created()});
    expectOrder(SendType::OnFloorUpgrade, {&FactoryMgr::Instance(), &FactoryViewMgr::Instance()});

    EXPECT_EQ(LocalSave::GetInt("Level", -1), 1);
    EXPECT_FLOAT_EQ(LocalSave::GetFloat("EXP", -1), 0);
    // The extra frames would reveal a second game start or an error logged late.
    test::StepFrames(120);
    EXPECT_EQ(counter.posts, 1);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}
