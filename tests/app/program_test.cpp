// Runs the real forgeworks program headless, the way scripts and bots use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/ProgramTest.h"

namespace fs = std::filesystem;
using test::ProgramTest;

TEST_F(ProgramTest, StatePrefsAndARestartReadingTheSameSave) {
    Result first = Run("run 1\nprefs\nstate\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;
    auto docs = JsonLines(first.out);
    ASSERT_EQ(docs.size(), 2u) << first.out;
    const nlohmann::json& state = docs[1];
    EXPECT_EQ(state["gameState"], "Battle");
    EXPECT_EQ(state["frame"], 61);  // the start-up frame plus one second at 60 frames per second
    EXPECT_NEAR(state["time"].get<double>(), 61.0 / 60.0, 1e-4);

    Result second = Run("prefs\n");
    ASSERT_EQ(second.status, 0) << second.err;
    auto again = JsonLines(second.out);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], docs[0]);
}

TEST_F(ProgramTest, BadInputGivesOneLineAndStatusTwo) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"run 1\njump 3\n", "line 2: unknown command: jump"},
        {"run soon\n", "run: bad number of seconds: soon"},
        {"run 1e300\n", "run: bad number of seconds: 1e300"},
        {"frames -4\n", "frames: bad number of frames: -4"},
        {"inspect Nowhere/At/All\n", "inspect: no object at Nowhere/At/All"},
        {"key Banana\n", "key: unknown key Banana"},
    };
    for (const Case& c : cases) {
        Result r = Run(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    Result missing = Run("", "--script /nonexistent/file.txt");
    EXPECT_EQ(missing.status, 2);
    Result badOption = Run("", "--fps fast");
    EXPECT_EQ(badOption.status, 2);
    EXPECT_NE(badOption.err.find("bad number for --fps: fast"), std::string::npos);
}

// A path with a blank in one of its names is given in double quotes.
TEST_F(ProgramTest, QuotedPathsKeepTheirBlanks) {
    Result r = Run("inspect \"Tunnel/1/capacity-4/imgBG/imgProgressBG (1)\"\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 1u) << r.out;
    EXPECT_EQ(docs[0]["name"], "imgProgressBG (1)");

    Result unquoted = Run("inspect Tunnel/1/capacity-4/imgBG/imgProgressBG (1)\n");
    EXPECT_EQ(unquoted.status, 2);
    EXPECT_NE(unquoted.err.find("inspect: expected inspect PATH"), std::string::npos) << unquoted.err;
}

TEST_F(ProgramTest, LogPrintsOnlyNewLines) {
    Result r = Run("log\nlog\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("Launch Awake Begin"), r.out.rfind("Launch Awake Begin"));
    EXPECT_NE(r.out.find("[info]  Launch Awake Begin......"), std::string::npos);
}

TEST_F(ProgramTest, ANewGameBuysTheSwordFloorByItsSignAndCannotAffordTheAxe) {
    const std::string sign = "Factory_1(Clone)/FloorUnlock/";
    const std::string button = "/unlock-UI/capacity-4/imgBG/btnUnlock";
    Result r = Run("state\nclick " + sign + "0" + button + "\nstate\ninspect Factory_1(Clone)/Floor/Floor(Clone)/House\n" +
                   "inspect " + sign + "1/unlock-UI/capacity-4/imgBG/imgCoin/txtCoin\nprefs\n" +
                   "inspect Win_BattleWindow/Root/OrderBG/imgOrderBG/Finger\nclick " + sign + "1" +
                   button + "\nrun 0.1\nstate\nprefs\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 8u) << r.out;
    EXPECT_EQ(docs[0]["unlockSign"], 0);
    EXPECT_TRUE(docs[0]["floors"].empty());
    EXPECT_EQ(docs[0]["isOnTeach"], true);

    const nlohmann::json& bought = docs[1];
    ASSERT_EQ(bought["floors"].size(), 1u);
    EXPECT_EQ(bought["floors"][0]["floorType"], "Sword");
    EXPECT_EQ(bought["floors"][0]["level"], 1);
    EXPECT_EQ(bought["unlockSign"], 1);
    EXPECT_EQ(docs[2]["localPosition"], nlohmann::json::array({0.0, 0.0, 0.0}));
    const auto& played = docs[2]["animator"]["played"];
    EXPECT_NE(std::find(played.begin(), played.end(), "FloorShow"), played.end()) << docs[2];
    EXPECT_NE(docs[3]["text"], "0");  // the axe's price
    EXPECT_EQ(docs[4]["Floor_Sword"], 1);
    EXPECT_EQ(docs[5]["activeInHierarchy"], true);  // the tutorial points at the first order slot

    // Too few coins: the tip, and nothing bought.
    EXPECT_EQ(docs[6]["floors"].size(), 1u);
    EXPECT_EQ(docs[6]["unlockSign"], 1);
    EXPECT_EQ(docs[7]["Floor_Axe"], 0);
    const auto& windows = docs[6]["windows"];
    EXPECT_NE(std::find(windows.begin(), windows.end(), "MsgTipWindow"), windows.end()) << docs[6];
    std::ifstream events(dir_ / "save" / "analytics.jsonl");
    std::string line;
    int builds = 0;
    while (std::getline(events, line)) builds += line.find("\"Build\"") != std::string::npos;
    EXPECT_EQ(builds, 1);
}

TEST_F(ProgramTest, MainScreenStripPlayTimeAndTheExperienceKey) {
    Result r = Run(
        "state\nclick Win_BattleWindow/Root/OrderBG/btnUP\nrun 61\nstate\n"
        "click Win_BattleWindow/Root/OrderBG/btnUP\nrun 61\nstate\nkey A\nrun 1\nstate\nprefs\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 5u) << r.out;
    EXPECT_EQ(docs[0]["windows"], nlohmann::json::array({"BattleWindow"}));
    EXPECT_EQ(docs[0]["level"], 1);
    EXPECT_EQ(docs[0]["exp"], 0);
    EXPECT_EQ(docs[1]["isUP"], true);
    EXPECT_EQ(docs[1]["comTime"], 1);
    EXPECT_EQ(docs[1]["idleTime"], 0);
    EXPECT_EQ(docs[2]["isUP"], false);
    EXPECT_EQ(docs[2]["comTime"], 1);
    EXPECT_EQ(docs[2]["idleTime"], 1);
    EXPECT_EQ(docs[3]["level"], 5);  // 500 experience from level 1: levels 1 to 4 fill, 4 of 199 remain
    EXPECT_EQ(docs[3]["exp"], 4);
    EXPECT_EQ(docs[4]["Level"], 5);
    EXPECT_EQ(docs[4]["EXP"], 4);

    // Each minute is reported once, with only its own counter.
    std::vector<nlohmann::json> reports;
    for (const auto& e : JsonLines(Read(dir_ / "save" / "analytics.jsonl")))
        if (e["event"] == "TimeCount") reports.push_back(e["properties"]);
    EXPECT_EQ(reports, (std::vector<nlohmann::json>{{{"CombineTime", 1}}, {{"IdleTime", 1}}}));
}

// The idle loop through the driver: buy the free sword floor and let the chain earn by itself.
TEST_F(ProgramTest, ANewGameWithTheSwordFloorEarnsCoinsThroughTheChain) {
    Result r = Run(
        "run 1\n"
        "click Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock\n"
        "run 300\nstate\nrun 300\nstate\nprefs\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto docs = JsonLines(r.out);
    ASSERT_EQ(docs.size(), 3u) << r.out;
    const nlohmann::json& state = docs[1];
    EXPECT_GT(state["coin"].get<double>(), docs[0]["coin"].get<double>());
    EXPECT_GT(state["coin"].get<double>(), 0);
    ASSERT_EQ(state["mines"].size(), 3u);
    EXPECT_EQ(state["mines"][0]["level"], 1);
    EXPECT_EQ(state["mines"][1]["minerState"], "Close");
    EXPECT_EQ(state["minecar"]["level"], 1);
    ASSERT_EQ(state["minecar"]["carts"].size(), 4u);
    EXPECT_EQ(state["minecar"]["carts"][0]["maxNum"], 10);
    EXPECT_EQ(state["minecar"]["carts"][1]["minecarState"], "Hide");
    EXPECT_EQ(state["furnace"]["level"], 1);
    EXPECT_EQ(state["carriage"]["maxNum"], 15);
    const nlohmann::json& prefs = docs[2];
    for (const char* key : {"Mine_0", "Mine_1", "Mine_2", "Minecar", "MeltingLevel", "MeltingNum", "Carriage",
                            "HorseTakeCoin"})
        EXPECT_TRUE(prefs.contains(key)) << key;
    EXPECT_EQ(prefs["MeltingNum"], state["furnace"]["num"]);
    EXPECT_EQ(prefs["HorseTakeCoin"], state["carriage"]["curCoin"]);
}
