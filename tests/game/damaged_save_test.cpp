// A save edited by hand or damaged, started as the program starts it: every saved number the game
// reads is held within its range, a value outside it is logged with key and value and brought into
// range, and nothing hangs, overflows or pays coins that were never earned.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/StateJson.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/store/PreferenceStore.h"
#include "framework/LocalSave.h"
#include "game/Launch.h"
#include "game/TimeMgr.h"
#include "model/CurrencyMgr.h"
#include "support/FactoryScene.h"
#include "ui/BattleWindow.h"

using test::FactoryScene;

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The game as the program starts it, on `saved`; the frames after it run too.
nlohmann::json Launch(const FactoryScene::Prefs& saved) {
    FactoryScene::Reset(saved);
    engine::Scene::Current().CreateObject("Launch")->AddComponent<::Launch>();
    test::StepFrames(2);
    EXPECT_FALSE(::Launch::Instance().startFailed()) << ::Launch::Instance().startError();
    test::StepSeconds(2);
    return BuildStateJson();
}

int32_t Saved(const char* key) { return LocalSave::GetInt(key, -1); }
double Coins() { return CurrencyMgr::Instance().Coin(); }

struct Case {
    const char* key;
    engine::PrefValue saved;
    const char* logged;  // the warning, naming key and value
    std::function<void(const nlohmann::json& state)> check;
};

TEST(DamagedSaveTest, EverySavedNumberIsHeldWithinItsRange) {
    const Case cases[] = {
        // The player's level and experience: no hang, no overflow; a surplus still turns into levels,
        // but not past the highest.
        {"EXP", 1e16f, "The saved \"EXP\" is 1E+16, outside 0 to ",
         [](const nlohmann::json& s) {
             EXPECT_GT(s["level"].get<int>(), 9000);
             EXPECT_LE(s["level"].get<int>(), 10000);
         }},
        {"EXP", kInf, "The saved \"EXP\" is Infinity, not a number; 0 is used",
         [](const nlohmann::json& s) {
             EXPECT_EQ(s["level"], 1);
             EXPECT_EQ(s["exp"], 0);
             EXPECT_EQ(LocalSave::GetString("EXP.damaged", ""), "Infinity");
         }},
        {"EXP", -5.0f, "The saved \"EXP\" is -5, outside 0 to ",
         [](const nlohmann::json& s) { EXPECT_EQ(s["exp"], 0); }},
        {"Level", kMax, "The saved \"Level\" is 2147483647, outside 1 to 10000; 10000 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["level"], 10000); }},
        {"Level", 0, "The saved \"Level\" is 0, outside 1 to 10000; 1 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["level"], 1); }},
        // Counts: up to the count cap, never below 0.
        {"Floor(Clone)_Sword_GetNum", kMax, "is 2147483647, outside 0 to 1000000000; 1000000000 is used",
         [](const nlohmann::json& s) { EXPECT_GE(s["floors"][0]["getnum"].get<int>(), 1000000000 - 10); }},
        {"MeltingNum", kMax, "is 2147483647, outside 0 to 1000000000; 1000000000 is used",
         [](const nlohmann::json& s) { EXPECT_GE(s["furnace"]["num"].get<int>(), 1000000000 - 10); }},
        {"IdleTime", kMax, "is 2147483647, outside 0 to 1000000000; 1000000000 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["idleTime"], 1000000000); }},
        {"CombineTime", -1, "is -1, outside 0 to 1000000000; 0 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["comTime"], 0); }},
        {"Gold", -7, "is -7, outside 0 to 1000000000; 0 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["gold"], 0); }},
        // Coins waiting in a box or on the carriage: at most what a box or a full carriage holds is
        // paid, and nothing below 0 is taken away.
        {"TakeCoinSword", kMax, "The saved \"TakeCoinSword\" is 2147483647, outside 0 to 169599993; 169599993 is used",
         [](const nlohmann::json&) {
             EXPECT_EQ(Coins(), 169599993 + 5);
             EXPECT_EQ(Saved("TakeCoinSword"), 0);
             EXPECT_EQ(Saved("TakeCoinSword.damaged"), kMax);
         }},
        {"TakeCoinSword", -40, "The saved \"TakeCoinSword\" is -40, outside 0 to 169599993; 0 is used",
         [](const nlohmann::json&) {
             EXPECT_EQ(Coins(), 5);
             EXPECT_EQ(Saved("TakeCoinSword"), 0);
         }},
        {"HorseTakeCoin", kMax, "The saved \"HorseTakeCoin\" is 2147483647, outside 0 to 507740; 507740 is used",
         [](const nlohmann::json&) {
             EXPECT_EQ(Coins(), 507740 + 5);
             EXPECT_EQ(Saved("HorseTakeCoin"), 0);
         }},
        // Levels of the buildings: within the build table; `state` reports the level the game uses.
        {"Floor_Sword", kMax, "The saved \"Floor_Sword\" is 2147483647, outside 0 to 20; 20 is used",
         [](const nlohmann::json& s) {
             EXPECT_EQ(s["floors"][0]["level"], 20);
             EXPECT_EQ(Saved("Floor_Sword"), 20);
         }},
        {"Floor_Axe", 21, "The saved \"Floor_Axe\" is 21, outside 0 to 20; 20 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["floors"][1]["level"], 20); }},
        {"Mine_0", kMax, "The saved \"Mine_0\" is 2147483647, outside 0 to 20; 20 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["mines"][0]["level"], 20); }},
        {"Minecar", kMax, "The saved \"Minecar\" is 2147483647, outside 1 to 20; 20 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["minecar"]["level"], 20); }},
        {"MeltingLevel", kMax, "The saved \"MeltingLevel\" is 2147483647, outside 1 to 20; 20 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["furnace"]["level"], 20); }},
        {"Carriage", kMax, "The saved \"Carriage\" is 2147483647, outside 1 to 20; 20 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["carriage"]["level"], 20); }},
        {"CurrentFactoryID", 7, "The saved \"CurrentFactoryID\" is 7, outside 1 to 1; 1 is used",
         [](const nlohmann::json& s) { EXPECT_EQ(s["floors"].size(), 1u); }},
        // The player's coins: an amount beyond 2^53 no longer counts single coins.
        {"Coin", std::string("1E+300"), "The saved \"Coin\" is 1E+300, outside 0 to 9.00719925474099E+15",
         [](const nlohmann::json&) {
             EXPECT_EQ(Coins(), CurrencyMgr::MAX_COIN);
             EXPECT_EQ(LocalSave::GetString("Coin.damaged", ""), "1E+300");
         }},
        {"Coin", kInf, "\"Coin\" is not a number: \"Infinity\"", [](const nlohmann::json&) {
             EXPECT_EQ(Coins(), 0);
             EXPECT_EQ(LocalSave::GetString("Coin.damaged", ""), "Infinity");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        FactoryScene::Prefs saved = {{"Floor_Sword", 1}, {"Coin", std::string("5")}};
        std::erase_if(saved, [&](const auto& p) { return p.first == c.key; });
        saved.emplace_back(c.key, c.saved);
        const nlohmann::json state = Launch(saved);
        bool logged = false;
        for (const auto& line : engine::Log::Lines())
            logged = logged || (line.level != engine::LogLevel::Info && line.text.find(c.logged) != std::string::npos &&
                                line.text.find(c.key) != std::string::npos);
        EXPECT_TRUE(logged);
        // The value as it was saved stays beside it.
        EXPECT_TRUE(LocalSave::HasKey(std::string(c.key) + ".damaged"));
        c.check(state);
    }
    engine::ResetWorld();
}

}  // namespace
