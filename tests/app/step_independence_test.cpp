// Game time does not depend on the step: a game hour of the late-game factory at the coarse
// headless step (--fps 5, the coarsest the README documents) earns the coins, makes the weapons
// and keeps the levels of the same hour at 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "app/StateJson.h"
#include "bench/LateGame.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"

namespace {

struct Hour {
    // Paid, on the carriage or in a box: whether the last trip of the hour has paid out yet is a
    // matter of the carriage's phase, not of the step, and one trip of the top floors is about 1 %
    // of the hour's coins.
    double coinsEarned = 0;
    // Every weapon that reached the end of its belt.
    double weaponsMade = 0;
    int playerLevel = 0;
    std::string buildingLevels;
    double ore = 0;  // ingots the floors took in: made into weapons or still held
};

Hour PlayAnHour(int fps) {
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    auto store = engine::PreferenceStore::OpenMemory();
    bench::WriteLateGameSave(*store);
    const double coinsBefore = 987654321;
    Options options;
    options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
    options.fps = fps;
    std::string error;
    Hour h;
    if (!Game::Boot(options, std::move(store), error)) {
        ADD_FAILURE() << "the game did not start: " << error;
        return h;
    }
    const float dt = 1.0f / static_cast<float>(fps);
    for (int frame = 1; frame < 3600 * fps; ++frame) Game::Step(dt);  // Boot stepped the first

    const nlohmann::json s = BuildStateJson();
    double pending = s["carriage"]["curCoin"].get<double>(), held = 0;
    std::string levels;
    for (const auto& floor : s["floors"]) {
        pending += floor["curCoin"].get<double>();
        held += floor["getnum"].get<double>();
        levels += floor["level"].dump() + " ";
    }
    for (const auto& shaft : s["mines"]) levels += shaft["level"].dump() + " ";
    levels += s["minecar"]["level"].dump() + " " + s["furnace"]["level"].dump() + " " + s["carriage"]["level"].dump();
    h.coinsEarned = s["coin"].get<double>() - coinsBefore + pending;
    // Every floor of the save is at level 20, whose weapons are worth 434 coins each.
    h.weaponsMade = h.coinsEarned / 434;
    h.ore = h.weaponsMade + held;
    h.playerLevel = s["level"].get<int>();
    h.buildingLevels = levels;
    engine::ResetWorld();
    return h;
}

TEST(StepIndependenceTest, AGameHourAtTheCoarseStepMatchesSixtyFramesASecondWithinOnePercent) {
    const Hour fine = PlayAnHour(60);
    const Hour coarse = PlayAnHour(5);
    ASSERT_GT(fine.weaponsMade, 10000);  // the whole chain delivered all hour
    EXPECT_NEAR(coarse.coinsEarned / fine.coinsEarned, 1.0, 0.01)
        << coarse.coinsEarned << " coins at 5 frames a second, " << fine.coinsEarned << " at 60";
    EXPECT_NEAR(coarse.weaponsMade / fine.weaponsMade, 1.0, 0.01)
        << coarse.weaponsMade << " weapons at 5 frames a second, " << fine.weaponsMade << " at 60";
    // The ore chain keeps up as well (the floors hold a stock, so a slower chain would not show in
    // the weapons of one hour).
    EXPECT_NEAR(coarse.ore / fine.ore, 1.0, 0.015) << coarse.ore << " ingots at 5 frames a second, " << fine.ore;
    EXPECT_EQ(coarse.playerLevel, fine.playerLevel);
    EXPECT_EQ(coarse.buildingLevels, fine.buildingLevels);
}

}  // namespace
