/*
 * Checks the loading of the game's data tables and the path rules of the asset loader. One test
 * loads the ten shipped tables and reads the log for their order and row counts; another withholds
 * one table to show that the others still load. The last test asks for assets that do not exist,
 * compares the paths in the error messages, then registers a few in memory and loads them by the
 * same short names. The fixture resets the world and sets the resource root around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/RefBuild.h"
#include "data/RefDataMgr.h"
#include "data/RefFloorLevel.h"
#include "data/RefHorse.h"
#include "data/RefShop.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "framework/LocalAssetMgr.h"

using engine::Log;
using engine::LogLevel;

namespace {

// The order matters: the log is compared with this list entry by entry.
const char* kTables[] = {"shop",  "floor",      "melt",  "units",     "order",
                         "build", "floorlevel", "miner", "floorinfo", "horse"};

// Reads the shipped text straight from disk, giving the tests a copy that did not pass through the
// resource loader.
std::string Shipped(const std::string& name) {
    std::ifstream in(std::string(FORGEWORKS_SOURCE_ASSETS) + "/refdata/" + name + ".txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TableRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
    // The missing-table test points the root at a folder that does not exist; restoring it here
    // also works when an assertion ends that test early.
    void TearDown() override { engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS); }

    // Keeps just the loader's start and end lines, so other log output cannot shift the positions.
    static std::vector<std::string> TableLines() {
        std::vector<std::string> lines;
        for (const auto& l : Log::Lines())
            if (l.text.rfind("LoadTable:<", 0) == 0) lines.push_back(l.text);
        return lines;
    }
};

TEST_F(TableRegistryTest, InitBasicLoadsTheTenTablesInOrder) {
    RefDataMgr::Instance().InitBasic();
    const std::vector<std::string> lines = TableLines();
    // Ten tables with a start and an end line each make 20, so table i has its lines at 2i and 2i
    // + 1. This also shows that each table ends before the next starts.
    ASSERT_EQ(lines.size(), 20u);
    for (std::size_t i = 0; i < 10; ++i) {
        const std::string name = kTables[i];
        EXPECT_EQ(lines[2 * i], "LoadTable:<" + name + "> start ...");
        EXPECT_EQ(lines[2 * i + 1].rfind("LoadTable:<" + name + "> end !!! cnt:", 0), 0u) << lines[2 * i + 1];
        const std::string& end = lines[2 * i + 1];
        // The + 4 skips "cnt:" so that stoi begins at the digits; a table that loaded no rows
        // would fail here.
        EXPECT_GT(std::stoi(end.substr(end.find("cnt:") + 4)), 0) << end;
    }
    // Nothing is left pending, so the caches can be read as soon as InitBasic returns.
    EXPECT_EQ(RefDataMgr::pendings, 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    EXPECT_EQ(RefBuild::cacheMap.size(), 9u);
    EXPECT_EQ(RefFloorLevel::GetRef(1)->NeedCoin, 100);
}

TEST_F(TableRegistryTest, MissingTableLeavesItsCacheEmpty) {
    // With no files to find, the tables come solely from the texts added below, and leaving out
    // "horse" makes it the one missing table.
    engine::Resources::SetRoot(std::string(FORGEWORKS_FIXTURES) + "/no-such-folder");
    for (const char* name : kTables)
        if (std::string(name) != "horse") engine::Resources::AddText(std::string("refdata/") + name, Shipped(name));
    RefDataMgr::Instance().InitBasic();
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Failed Load_RefData from refdata/horse"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(RefHorse::cacheMap.empty());
    EXPECT_FALSE(RefShop::cacheMap.empty());
    // "horse" is last in the load order, so its end line closes the log; it is written even though
    // the asset was not found, and the pending count still returns to 0.
    EXPECT_EQ(TableLines().back(), "LoadTable:<horse> end !!! cnt:0");
    EXPECT_EQ(RefDataMgr::pendings, 0);
}

TEST_F(TableRegistryTest, AssetPathsAndTheirMessages) {
    LocalAssetMgr& assets = LocalAssetMgr::Instance();
    // Each loader adds its own prefix to the short name, as "NoWindow" becomes "ui/Win_NoWindow",
    // and a failure returns an empty result with that full path in the log.
    EXPECT_EQ(assets.Load_UI("NoWindow"), nullptr);
    EXPECT_EQ(assets.Load_UIPrefab("NoMask"), nullptr);
    EXPECT_EQ(assets.Load_Prefab("Floor/NoFloor"), nullptr);
    EXPECT_EQ(assets.Load_UISprite("UI", "order/Axe-9"), nullptr);
    EXPECT_FALSE(assets.Load_Music("bgm"));
    for (const char* message :
         {"Failed UIPrb_Local from ui/Win_NoWindow", "Failed Load_UIPrefab from ui/Prefab/NoMask",
          "Failed Load_UIPrefab from Prefab/Floor/NoFloor", "Load_UISprite: sprite = Atlas/UI/order/Axe-9, failed!",
          "Failed Load_Music from Sound/bgm"})
        EXPECT_TRUE(Log::Contains(LogLevel::Error, message)) << message;

    // Registered in memory under the full paths, so the short names below must be expanded
    // correctly to find them.
    engine::Resources::AddTemplate("ui/Win_Probe", {{"name", "Probe"}});
    engine::Resources::AddTemplate("Prefab/Weapon/Sword-LV1", {{"name", "Sword-LV1"}});
    engine::Resources::AddAtlas("UI", {{"order/Axe-2", {{"shape", "rect"}}}});
    EXPECT_NE(assets.Load_UI("Probe"), nullptr);
    EXPECT_NE(assets.Load_Prefab("Weapon/Sword-LV1"), nullptr);
    const engine::Sprite* sprite = assets.Load_UISprite("UI", "order/Axe-2");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->path, "Atlas/UI/order/Axe-2");

    // The checks inside the callback prove nothing if it is never called, so the flag is tested
    // afterwards. It also shows that the callback runs before Load_RefData returns.
    bool called = false;
    assets.Load_RefData("shop", [&](const TextAsset* asset) {
        called = true;
        ASSERT_NE(asset, nullptr);
        // The asset's name is the bare table name, without the "refdata/" folder.
        EXPECT_EQ(asset->name, "shop");
        EXPECT_EQ(asset->text, Shipped("shop"));
    });
    EXPECT_TRUE(called);
}

}  // namespace
