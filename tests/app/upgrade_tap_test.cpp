// The whole game in this process, driven by the headless commands as a script would: a tap on a
// building goes pointer → camera controller → ray → upgrade panel, a drag over the scene pans, and
// the panel's button buys a level.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/ScenePath.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "scene/CameraMgr.h"

namespace {

class UpgradeTapTest : public ::testing::Test {
protected:
    using Prefs = std::vector<std::pair<std::string, engine::PrefValue>>;

    void Boot(const Prefs& saved) {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        auto store = engine::PreferenceStore::OpenMemory();
        for (const auto& [key, value] : saved) {
            if (auto* i = std::get_if<int32_t>(&value)) store->SetInt(key, *i);
            else store->SetString(key, std::get<std::string>(value));
        }
        options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
        std::string error;
        ASSERT_TRUE(Game::Boot(options, std::move(store), error)) << error;
        driver = std::make_unique<HeadlessDriver>(options);
    }
    void TearDown() override { engine::ResetWorld(); }

    // Runs command lines; each must succeed. Returns what they printed.
    std::string Run(const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream out;
        std::string line, error;
        while (std::getline(in, line)) {
            EXPECT_TRUE(driver->Execute(line, out, error)) << line << ": " << error;
        }
        return out.str();
    }
    nlohmann::json State() { return nlohmann::json::parse(Run("state\n")); }

    // Puts the camera, at rest, where the object's origin lies at the middle of the screen.
    static void LookAt(const std::string& path) {
        std::string error;
        engine::GameObject* o = FindScenePath(path, error);
        ASSERT_NE(o, nullptr) << error;
        CameraMgr& mgr = CameraMgr::Instance();
        const engine::Vec3 forward = mgr.cam->transform()->rotation().Rotate({0, 0, 1});
        const engine::Vec3 at = o->transform()->position();
        const float height = mgr.cam->transform()->position().y;
        const engine::Vec3 eye = at + forward * ((height - at.y) / forward.y);
        ASSERT_TRUE(eye.x >= mgr.minX && eye.x <= mgr.maxX && eye.z >= mgr.minZ && eye.z <= mgr.maxZ) << path;
        mgr.targetPos = eye;
        mgr.velocity = {};
        mgr.cam->transform()->SetPosition(eye);
    }

    Options options;
    std::unique_ptr<HeadlessDriver> driver;
};

const std::string kClose = "click Win_UpgradeWindow/Root/BG/BG/btnClose\nrun 0.5\n";

}  // namespace

// Every building the player can tap opens the panel on its own row.
TEST_F(UpgradeTapTest, TappingEachOfTheElevenBuildingsOpensItsRow) {
    Boot({{"Floor_Sword", 2}, {"Floor_Axe", 3}, {"Floor_Shield", 4}, {"Floor_Dagger", 5}, {"Floor_Ring", 6},
          {"Mine_1", 2}, {"Mine_2", 3}, {"IsOnTeach", 0}});
    struct Case {
        std::string path;
        std::string kind;
        int index;
        int level;
    } cases[] = {
        {"Factory_1(Clone)/Floor/Floor(Clone)[0]", "Sword", 0, 2},
        {"Factory_1(Clone)/Floor/Floor(Clone)[1]", "Axe", 0, 3},
        {"Factory_1(Clone)/Floor/Floor(Clone)[2]", "Shield", 0, 4},
        {"Factory_1(Clone)/Floor/Floor(Clone)[3]", "Dagger", 0, 5},
        {"Factory_1(Clone)/Floor/Floor(Clone)[4]", "Ring", 0, 6},
        {"Tunnel/0", "Mine", 0, 1},
        {"Tunnel/1", "Mine", 1, 2},
        {"Tunnel/2", "Mine", 2, 3},
        {"Factory_1(Clone)/Tramcar", "Minecar", 0, 1},
        {"Melting pot", "Meltingfurnace", 0, 1},
        {"Factory_1(Clone)/Carriage", "Carriage", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LookAt(c.path);
        Run("tap \"" + c.path + "\"\n");
        const nlohmann::json s = State();
        ASSERT_TRUE(s.contains("upgrade")) << s["windows"];
        ASSERT_EQ(s["upgrade"].size(), 1u);
        const nlohmann::json& row = s["upgrade"][0];
        EXPECT_EQ(row["buildType"], c.kind);
        EXPECT_EQ(row["buildIndex"], c.index);
        EXPECT_EQ(row["level"], c.level);
        Run(kClose);
        EXPECT_FALSE(State().contains("upgrade"));
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

// Shaft 1, bought at its sign, tapped: its row, its price, one level for exactly that price; at the
// top level the button says so.
TEST_F(UpgradeTapTest, ABoughtShaftIsTappedAndUpgradedForExactlyItsPrice) {
    Boot({{"Coin", std::string("20000")}, {"IsOnTeach", 0}});
    Run("tap \"Tunnel/1/capacity-4/imgBG/imgProgressBG (1)\"\n");  // the shaft's buy sign: 5000
    nlohmann::json s = State();
    ASSERT_EQ(s["mines"][1]["level"], 1);
    ASSERT_EQ(s["coin"], 15000);
    EXPECT_FALSE(s.contains("upgrade"));  // the press on the sign was the sign's
    Run("run 1\ntap Tunnel/1\n");
    s = State();
    ASSERT_EQ(s["upgrade"].size(), 1u);
    const nlohmann::json row = s["upgrade"][0];
    EXPECT_EQ(row["buildType"], "Mine");
    EXPECT_EQ(row["title"], "Mine-1");
    EXPECT_EQ(row["index"], 5);
    // 1 × ⌊10 × 100 / 5⌋: level 1 of shaft 1 with NeedCoin 100 in level row 1.
    EXPECT_EQ(row["needMoney"], 200);
    EXPECT_EQ(row["txtUpgradeCoin"], "200");
    EXPECT_EQ(row["imgWeapon"], nullptr);
    const double coins = s["coin"];
    Run("click Win_UpgradeWindow/Root/BG/BG/Item/5/btnUpgrade\n");
    s = State();
    EXPECT_EQ(s["mines"][1]["level"], 2);
    EXPECT_EQ(s["coin"], coins - 200);
    EXPECT_EQ(s["upgrade"][0]["level"], 2);
    EXPECT_EQ(nlohmann::json::parse(Run("prefs\n"))["Mine_1"], 2);

    Boot({{"Coin", std::string("1000000000")}, {"Mine_1", 20}, {"IsOnTeach", 0}});
    Run("tap Tunnel/1\n");
    s = State();
    EXPECT_EQ(s["upgrade"][0]["txtUpgradeCoin"], "Max");
    Run("click Win_UpgradeWindow/Root/BG/BG/Item/5/btnUpgrade\n");
    const nlohmann::json tip = nlohmann::json::parse(Run("inspect Win_MsgTipWindow/Root/imgBG/txtTitle\n"));
    EXPECT_EQ(tip["text"], "Level is Max");
    EXPECT_EQ(State()["mines"][1]["level"], 20);
}

// A drag over the scene pans the camera (and taps nothing); the main screen's upgrade button opens
// the panel over it.
TEST_F(UpgradeTapTest, ADragOverTheScenePansAndTheUpgradeButtonOpensTheLowestFloor) {
    Boot({});
    const nlohmann::json before = State()["camera"];
    EXPECT_EQ(before["orthographicSize"], 12);
    Run("pointer down 300 250\npointer move 400 350\npointer move 500 450\npointer up 500 450\nrun 2\n");
    const nlohmann::json after = State();
    EXPECT_LT(after["camera"]["x"].get<double>(), before["x"].get<double>() - 5);
    EXPECT_NEAR(after["camera"]["z"].get<double>(), before["z"].get<double>(), 0.01);
    EXPECT_FALSE(after.contains("upgrade"));
    Run("click Win_BattleWindow/Root/btnUpgrade\n");
    const nlohmann::json opened = State();
    ASSERT_EQ(opened["upgrade"].size(), 1u);
    EXPECT_EQ(opened["upgrade"][0]["buildType"], "Sword");
    EXPECT_EQ(opened["upgrade"][0]["needMoney"], 0);
    EXPECT_EQ(opened["windows"], nlohmann::json::array({"BattleWindow", "UpgradeWindow"}));
}

// A quick click on a buy sign (down and up within one frame, as a fast mouse or a short tap at a low
// frame rate gives) builds the floor and opens nothing: the press went down on the sign, even
// though the sign has hidden itself and the new floor stands under the pointer by the time the
// camera looks.
TEST_F(UpgradeTapTest, AClickWithinOneFrameOnABuySignOnlyBuys) {
    Boot({});
    const std::string sign = "Factory_1(Clone)/FloorUnlock/0/unlock-UI/capacity-4/imgBG/btnUnlock";
    const nlohmann::json at = nlohmann::json::parse(Run("inspect " + sign + "\n"))["screenPoint"];
    const engine::Vec2 p{at[0].get<float>(), at[1].get<float>()};
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, p);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, p);
    Run("frames 1\nrun 1\n");
    const nlohmann::json s = State();
    EXPECT_EQ(s["floors"].size(), 1u) << s["floors"];
    EXPECT_EQ(s["windows"], nlohmann::json::array({"BattleWindow"})) << s["windows"];
}
