// The tutorial played through the program's headless commands from a new game: buy the sword
// floor, take the tutorial order from slot 0, raise the strip, drag one sword onto the other by
// their paths, as a player drags with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace

TEST_F(ProgramTest, TheTutorialPlaysThroughTheHeadlessCommands) {
    Result play = Run(std::string(kOpening) +
                          "drag \"Win_BattleWindow/Root/OrderBG/Weapon/imgSword(Clone)[0]/0\" "
                          "\"Win_BattleWindow/Root/OrderBG/Weapon/imgSword(Clone)[1]/0\"\n"
                          "state\nrun 4\nstate\n"
                          "inspect Win_GetWindow/Root/background/Building/txtCoin\n"
                          "inspect Win_GetWindow/Root/background/Building/txtEXP\nprefs\n",
                      "--seed 7");
    ASSERT_EQ(play.status, 0) << play.err;
    auto docs = JsonLines(play.out);
    ASSERT_EQ(docs.size(), 7u) << play.out;
    // The offers of the tutorial: order 100 for one sword, everywhere.
    ASSERT_EQ(docs[0]["offers"].size(), 3u) << docs[0];
    for (const auto& offer : docs[0]["offers"]) {
        EXPECT_EQ(offer["orderID"], 100);
        EXPECT_EQ(offer["needNum"], 1);
        EXPECT_EQ(offer["getCoin"], 16);
        EXPECT_EQ(offer["getEXP"], 20);
        EXPECT_GE(offer["buyer"].get<int>(), 1);
    }
    // The demonstration's two swords rest on the raised board.
    const nlohmann::json& board = docs[1]["board"];
    ASSERT_EQ(board["weaponList"].size(), 2u) << board;
    for (const auto& w : board["weaponList"]) {
        EXPECT_EQ(w["weapon"], "Sword0");
        EXPECT_EQ(w["resting"], true);
    }
    EXPECT_EQ(docs[1]["orders"][0]["orderID"], 100);
    EXPECT_EQ(docs[1]["orders"][0]["addOrderState"], "InUse");
    EXPECT_EQ(docs[1]["isOnTeach"], true);
    // Dragged one onto the other: the merged sword is promised to the order.
    EXPECT_EQ(docs[2]["orders"][0]["WeaponNum"], 1);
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
