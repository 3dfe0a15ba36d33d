// Start-up with the shipped tables and with a broken one: the tables are loaded and checked before
// any manager is built, and broken data stops the game before it touches the save.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "game/GameStateMgr.h"
#include "game/Launch.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "support/Scenario.h"

using engine::Log;

namespace {

std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(FORGEWORKS_SOURCE_ASSETS) + "/refdata/" + name + ".txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TableStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
    static Launch& Start() {
        engine::Scene::Current().CreateObject("Launch")->AddComponent<Launch>();
        test::StepFrames(1);
        return Launch::Instance();
    }
};

TEST_F(TableStartupTest, AFirstStartLoadsTheTablesAndWritesTheModelKeys) {
    const Launch& launch = Start();
    ASSERT_FALSE(launch.startFailed()) << launch.startError();
    EXPECT_EQ(GameStateMgr::Instance().curState, GameState::Battle);
    EXPECT_EQ(Log::Count(engine::LogLevel::Error), 0u);

    // Twenty load lines in the fixed order, each table with rows.
    std::vector<std::string> lines;
    for (const auto& l : Log::Lines())
        if (l.text.rfind("LoadTable:<", 0) == 0) lines.push_back(l.text);
    const char* order[] = {"shop",  "floor",      "melt",  "units",     "order",
                           "build", "floorlevel", "miner", "floorinfo", "horse"};
    ASSERT_EQ(lines.size(), 20u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(lines[2 * i], std::string("LoadTable:<") + order[i] + "> start ...");
        EXPECT_EQ(lines[2 * i + 1].rfind(std::string("LoadTable:<") + order[i] + "> end !!! cnt:", 0), 0u);
        EXPECT_EQ(lines[2 * i + 1].find("cnt:0"), std::string::npos) << lines[2 * i + 1];
    }

    const auto& store = engine::PreferenceStore::Current();
    EXPECT_EQ(store.GetInt("CurrentFactoryID"), 1);
    for (const char* kind : {"Sword", "Axe", "Shield", "Dagger", "Ring"})
        EXPECT_EQ(store.GetInt(std::string("Floor_") + kind), 0) << kind;
    // Coins and gold are read, not written back.
    EXPECT_FALSE(store.TypeOf("Coin"));
    EXPECT_FALSE(store.TypeOf("Gold"));
    ASSERT_NE(FactoryMgr::Instance().GetCurrentFactoryInfo(), nullptr);
    EXPECT_EQ(FactoryMgr::Instance().GetCurrentFactoryInfo()->FloorDic().size(), 5u);
}

TEST_F(TableStartupTest, ABrokenTableStopsStartUpBeforeTheSaveIsTouched) {
    engine::PreferenceStore::Current().SetString("Coin", "250");
    engine::PreferenceStore::Current().SetInt("Floor_Sword", 3);
    std::string text = Shipped("build");
    const std::string row = "\n7\tMinecar\t20";
    ASSERT_NE(text.find(row), std::string::npos);
    text.replace(text.find(row), row.size(), "\n7\tMinecar\t3");
    engine::Resources::AddText("refdata/build", text);

    const Launch& launch = Start();
    ASSERT_TRUE(launch.startFailed());
    // The problem is logged once; the start error counts the problems and points at the log.
    EXPECT_EQ(launch.startError(), "the data tables are broken: 1 problem, logged above");
    std::size_t logged = 0;
    for (const auto& line : Log::Lines())
        logged += line.text.find("table build, row 7, column MaxLevel: 3 for Minecar") != std::string::npos;
    EXPECT_EQ(logged, 1u);
    // No manager was built: the saved progress is exactly as it was.
    EXPECT_NE(GameStateMgr::Instance().curState, GameState::Battle);
    const auto& store = engine::PreferenceStore::Current();
    EXPECT_EQ(store.GetString("Coin"), "250");
    EXPECT_EQ(store.GetInt("Floor_Sword"), 3);
    EXPECT_FALSE(store.TypeOf("CurrentFactoryID"));
    EXPECT_FALSE(store.TypeOf("Floor_Axe"));
}

}  // namespace
