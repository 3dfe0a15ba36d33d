// The tutorial played through the program's headless commands from a new game: buy the sword
// floor, take the tutorial order from slot 0, raise the strip, drag one sword onto the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ProgramTest.h"

using test::ProgramTest;

namespace {

// Up to two seconds after the strip rises: the demonstration's two swords lie on the board.
const char* const kOpening =
    "click Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock\n"
    "click Win_BattleWindow/Root/OrderBG/imgOrderBG/0/btnAdd\n"
    "state\n"
    "click Win_OrderWindow/Root/background/Order/0/btnAccept\n"
    "click Win_BattleWindow/Root/OrderBG/btnUP\n"
    "run 2\n"
    "state\n";

std::string Point(const nlohmann::json& xy) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f", xy[0].get<double>(), xy[1].get<double>());
    return text;
}

}  // namespace

TEST_F(ProgramTest, TheTutorialPlaysThroughTheHeadlessCommands) {
    // A run is the same for the same seed and commands: the first shows where the swords lie, the
    // second, from a new game again, drags between those points.
    Result look = Run(kOpening, "--seed 7", "look");
    ASSERT_EQ(look.status, 0) << look.err;
    auto seen = JsonLines(look.out);
    ASSERT_EQ(seen.size(), 2u) << look.out;
    // The offers of the tutorial: order 100 for one sword, everywhere.
    ASSERT_EQ(seen[0]["offers"].size(), 3u) << seen[0];
    for (const auto& offer : seen[0]["offers"]) {
        EXPECT_EQ(offer["orderID"], 100);
        EXPECT_EQ(offer["needNum"], 1);
        EXPECT_EQ(offer["getCoin"], 16);
        EXPECT_EQ(offer["getEXP"], 20);
        EXPECT_GE(offer["buyer"].get<int>(), 1);
    }
    const nlohmann::json& board = seen[1]["board"];
    ASSERT_EQ(board["weaponList"].size(), 2u) << board;
    for (const auto& w : board["weaponList"]) {
        EXPECT_EQ(w["weapon"], "Sword0");
        EXPECT_EQ(w["resting"], true);
    }
    EXPECT_EQ(seen[1]["orders"][0]["orderID"], 100);
    EXPECT_EQ(seen[1]["orders"][0]["addOrderState"], "InUse");
    EXPECT_EQ(seen[1]["isOnTeach"], true);

    const std::string from = Point(board["weaponList"][0]["screen"]);
    const std::string to = Point(board["weaponList"][1]["screen"]);
    Result play = Run(std::string(kOpening) + "pointer down " + from + "\npointer move " + from + "\npointer move " + to +
                          "\npointer up " + to + "\nstate\nrun 4\nstate\n"
                          "inspect Win_GetWindow/Root/background/Building/txtCoin\n"
                          "inspect Win_GetWindow/Root/background/Building/txtEXP\nprefs\n",
                      "--seed 7");
    ASSERT_EQ(play.status, 0) << play.err;
    auto docs = JsonLines(play.out);
    ASSERT_EQ(docs.size(), 7u) << play.out;
    EXPECT_EQ(docs[1]["board"], board);  // the same game as the look
    const nlohmann::json& merged = docs[2];
    EXPECT_EQ(merged["orders"][0]["WeaponNum"], 1);
    const nlohmann::json& done = docs[3];
    EXPECT_EQ(done["isOnTeach"], false);
    const auto& windows = done["windows"];
    EXPECT_NE(std::find(windows.begin(), windows.end(), "GetWindow"), windows.end()) << done;
    EXPECT_EQ(docs[4]["text"], "16");
    EXPECT_EQ(docs[5]["text"], "20");
    EXPECT_GE(done["coin"].get<double>(), 16);
    EXPECT_EQ(done["exp"], 20);
    EXPECT_EQ(done["orders"][0]["addOrderState"], "CanUse");
    const nlohmann::json& prefs = docs[6];
    EXPECT_EQ(prefs["OrderId_0"], "");
    EXPECT_EQ(prefs["OrderId_0GetNum"], 0);
    EXPECT_EQ(prefs["IsOnTeach"], 0);
}
