// The upgrade panel over the factory built from the shipped tables and templates: its rows, what a
// row shows for each kind of building, buying a level, the tips, closing, and the main screen's
// upgrade button.
#include <gtest/gtest.h>

#include <any>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/RefBuild.h"
#include "data/RefFloorLevel.h"
#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/Send.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/FloorView.h"
#include "scene/HorseMgr.h"
#include "scene/MeltInfo.h"
#include "scene/MeltingInfo.h"
#include "scene/MineInfo.h"
#include "scene/TracmcarInfo.h"
#include "support/FactoryScene.h"
#include "ui/BattleWindow.h"
#include "ui/UpgradeWindow.h"

using test::FactoryScene;

namespace {

// Handlers do not say which kind reached them, so each kind gets its own recorder sharing one list.
struct Recorder {
    std::vector<std::pair<SendType, MsgArgs>>* seen;
    SendType kind;
    void On(const MsgArgs& args) { seen->push_back({kind, args}); }
};

// Every post of the kinds a purchase or a closing sends, in the order they came.
class PostLog {
public:
    static constexpr SendType kKinds[] = {SendType::OnFloorUpgrade, SendType::OnEfficiencyUpgrade, SendType::CoinChange,
                                          SendType::FloorUpgradeCheck, SendType::OnOtherWindowClose};
    PostLog() {
        recorders.reserve(std::size(kKinds));
        for (SendType t : kKinds) recorders.push_back({&seen, t});
        for (Recorder& r : recorders) Send::RegisterMsg(r.kind, {&r, &Recorder::On});
    }
    ~PostLog() {
        for (Recorder& r : recorders) Send::UnregisterMsg(r.kind, {&r, &Recorder::On});
    }
    std::vector<SendType> Kinds() const {
        std::vector<SendType> k;
        for (const auto& [t, a] : seen) k.push_back(t);
        return k;
    }
    std::vector<std::pair<SendType, MsgArgs>> seen;

private:
    std::vector<Recorder> recorders;
};

class UpgradeWindowTest : public ::testing::Test {
protected:
    // The factory as start-up builds it, with the carriage and the main screen.
    FactoryView* Start(const FactoryScene::Prefs& saved = {}) {
        FactoryScene::Reset(saved);
        FactoryView* view = FactoryScene::Start();
        HorseMgr::Instance().InitMsg();
        HorseMgr::Instance().InitDic();
        WindowMgr::Instance().OpenWindow<BattleWindow>();  // posts the game start
        return view;
    }
    void TearDown() override { engine::ResetWorld(); }

    static UpgradeWindow& Panel() { return *UpgradeWindow::Instance(); }
    static UpgradeProxy& Row(BuildType kind) {
        for (auto& [position, row] : Panel().upgradeDic)
            if (row->refBuild && row->refBuild->buildType == kind) return *row;
        throw std::logic_error("no row of " + engine::EnumName(kind));
    }
    // The one row shown, after opening the panel on a building.
    static UpgradeProxy& Open(BuildType kind, int index = 0) {
        UpgradeWindow::OpenFor(kind, index);
        const auto shown = Panel().ShownRows();
        EXPECT_EQ(shown.size(), 1u) << engine::EnumName(kind);
        return Row(kind);
    }
    // NeedCoin of the floor kind's price row for `level`, read from the table rows themselves.
    static int FloorRowPrice(FactoryView* view, BuildType kind, int level) {
        for (const auto& [id, row] : view->factoryInfo->floorInfoDic)
            if (row->buildType == kind && row->FloorLevel == level) return row->NeedCoin;
        ADD_FAILURE() << "no price row for level " << level;
        return 0;
    }
    static const RefFloorLevel& LevelRow(FactoryView* view, int level) {
        return **view->factoryInfo->floorLevelDic.Find(level);
    }
    static std::string Coins(double amount) { return ToolMgr::Instance().ACNum(amount, false, 3); }
    static std::string SpriteOf(const engine::Image* image) { return image->sprite() ? image->sprite()->name : ""; }
    static std::string Tip() { return MsgTipWindow::Instance()->txtTitle->text(); }
};

}  // namespace

// Row i of the panel stands for row i of the building table; each row has every part the panel
// binds, big enough to read on a phone (the interface scales a 1080 × 1920 layout to the screen).
TEST_F(UpgradeWindowTest, TheTemplateHasOneReadableRowPerBuildingRowNamedByIndex) {
    Start();
    UpgradeWindow& panel = Panel();
    ASSERT_NE(panel.btnClose, nullptr);
    ASSERT_NE(panel.item, nullptr);
    EXPECT_EQ(panel.item, panel.transform()->Find("Root/BG/BG/Item"));
    ASSERT_EQ(panel.upgradeDic.size(), RefBuild::cacheMap.size());
    ASSERT_EQ(panel.refbuildDic.size(), RefBuild::cacheMap.size());
    int position = 0;
    for (const auto& [id, building] : RefBuild::cacheMap) {
        UpgradeProxy& row = **panel.upgradeDic.Find(position);
        EXPECT_EQ(row.itemGO->name(), std::to_string(position));
        EXPECT_EQ((*panel.refbuildDic.Find(position))->buildType, building->buildType);
        EXPECT_EQ(row.starList.size(), 4u) << position;
        ++position;
    }
    std::vector<engine::Text*> texts;
    panel.gameObject()->GetComponentsInChildren(texts, true);
    ASSERT_FALSE(texts.empty());
    for (const engine::Text* t : texts) EXPECT_GE(t->fontSize(), 32) << t->transform()->Path();
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

// What a row shows for each kind, from the saved levels and the tables; the price is the one the
// building's own upgrade arrow appears at.
TEST_F(UpgradeWindowTest, OpeningOnABuildingShowsOnlyItsRowPricedAsItsArrow) {
    FactoryView* view = Start({{"Floor_Sword", 1}, {"Floor_Axe", 7}, {"Mine_1", 3}, {"Minecar", 4},
                               {"MeltingLevel", 7}, {"Carriage", 6}});
    const FactoryViewMgr& views = FactoryViewMgr::Instance();
    struct Case {
        BuildType kind;
        int index;
        std::string title, level, eff, price;
        int needMoney;
        float fill;
        int stars;
        engine::Transform* arrow;
    } cases[] = {
        {BuildType::Axe, 0, "Forging-Axe", "Level 7", engine::Format("{0}s", LevelRow(view, 7).NeedSpeed),
         Coins(LevelRow(view, 7).GetCoin), FloorRowPrice(view, BuildType::Axe, 7), 0.4f, 1, view->GetFloorViewWithFloorID(1)->upgradeArrow},
        // 3 × ⌊10 × 100 / 5⌋ with NeedCoin 100 in level row 1.
        {BuildType::Mine, 1, "Mine-1", "Level 3", engine::Format("{0}s", views.GetMineTime(1)),
         std::to_string(views.GetMineNum(1)), 600, 0.15f, 0, (*view->mineInfoDic.Find(1))->upgradeArrow},
        {BuildType::Minecar, 0, "Minecar", "Level 4", "40", "1", LevelRow(view, 4).NeedCoin, 0.8f, 0,
         view->tracmcarInfo->upgradeArrow},
        // Level row ⌊7 × 1.2⌋ = 8; the furnace's bar counts ten levels.
        {BuildType::Meltingfurnace, 0, "Furnace", "Level 7", engine::Format("{0}s", views.GetMeltEff()), "1",
         LevelRow(view, 8).NeedCoin, 0.2f, 1, view->meltingInfo->meltInfo->upgradeArrow},
        {BuildType::Carriage, 0, "Carriage", "Level 6", std::to_string(HorseMgr::Instance().GetHorseCarryNum()),
         std::to_string(HorseMgr::Instance().GetHorseWaitTime()) + "s", LevelRow(view, 6).NeedCoin, 0.2f, 1,
         HorseMgr::Instance().upgrade},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.kind));
        UpgradeProxy& row = Open(c.kind, c.index);
        EXPECT_TRUE(row.itemGO->activeSelf());
        EXPECT_EQ(row.buildIndex, c.index);
        EXPECT_EQ(row.txtTittle->text(), c.title);
        EXPECT_EQ(row.txtLv->text(), c.level);
        EXPECT_EQ(row.txtEff->text(), c.eff);
        EXPECT_EQ(row.txtPrice->text(), c.price);
        EXPECT_EQ(row.needMoney, c.needMoney);
        EXPECT_EQ(row.txtUpgradeCoin->text(), Coins(c.needMoney));
        EXPECT_NEAR(row.imgProgress->fillAmount(), c.fill, 1e-6);
        EXPECT_EQ(row.StarsLit(), c.stars);
        CurrencyMgr::Instance().SetCoin(c.needMoney - 1);
        EXPECT_FALSE(c.arrow->gameObject()->activeSelf());
        CurrencyMgr::Instance().SetCoin(c.needMoney);
        EXPECT_TRUE(c.arrow->gameObject()->activeSelf());
        // Only this row answers its button.
        for (const auto& [position, other] : Panel().upgradeDic)
            EXPECT_EQ(other->btnUpgrade->listenerCount(), other.get() == &row ? 1u : 0u) << position;
    }
    // The floor rows' prices by position agree with the floor model's prices by level.
    UpgradeProxy& axe = Open(BuildType::Axe);
    for (int level = 0; level < 20; ++level)
        EXPECT_EQ((*axe.floorInfoDic.Find(level))->NeedCoin,
                  view->factoryInfo->GetFloorInfoFromID(1)->NeedCoinAt(level).value_or(-1))
            << level;
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

// Progress, stars, weapons and the button text as a floor rises through its levels.
TEST_F(UpgradeWindowTest, AFloorRowFollowsItsLevelThroughStarsWeaponsAndTheTopLevel) {
    Start();
    UpgradeProxy& axe = Open(BuildType::Axe);
    // A floor still to buy shows the weapon it will make, behind its lock.
    EXPECT_EQ(axe.level, 0);
    EXPECT_EQ(SpriteOf(axe.imgNextWeapon), "order/Axe-1");
    EXPECT_TRUE(axe.imgWeaponChild->gameObject()->activeSelf());
    struct Step {
        int level;
        float fill;
        int stars;
        std::string weapon, next;  // "" for a hidden next weapon
    } steps[] = {
        {1, 0.2f, 0, "order/Axe-1", "order/Axe-2"},  {7, 0.4f, 1, "order/Axe-2", "order/Axe-3"},
        {10, 0.0f, 2, "order/Axe-3", "order/Axe-4"}, {12, 0.4f, 2, "order/Axe-3", "order/Axe-4"},
        {16, 0.2f, 3, "order/Axe-4", ""},            {20, 1.0f, 4, "order/Axe-4", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.level);
        axe.level = s.level;
        axe.Fresh();
        EXPECT_NEAR(axe.imgProgress->fillAmount(), s.fill, 1e-6);
        EXPECT_EQ(axe.StarsLit(), s.stars);
        EXPECT_EQ(SpriteOf(axe.imgWeapon), s.weapon);
        EXPECT_FALSE(axe.imgWeaponChild->gameObject()->activeSelf());
        EXPECT_EQ(axe.imgWeapon->color(), engine::Color::White());
        EXPECT_EQ(axe.imgNextWeapon->gameObject()->activeSelf(), !s.next.empty());
        if (!s.next.empty()) {
            EXPECT_EQ(SpriteOf(axe.imgNextWeapon), s.next);
        }
    }
    EXPECT_EQ(axe.txtUpgradeCoin->text(), "Max");
    EXPECT_EQ(axe.txtLv->text(), "Level 20");
}

// The three shafts share one row: a shaft of fewer stars does not show the stars of the last one.
TEST_F(UpgradeWindowTest, TheShaftsShareARowAndEachShowsItsOwnStars) {
    Start({{"Mine_0", 20}, {"Mine_1", 3}});
    EXPECT_EQ(Open(BuildType::Mine, 0).StarsLit(), 4);
    UpgradeProxy& second = Open(BuildType::Mine, 1);
    EXPECT_EQ(second.txtTittle->text(), "Mine-1");
    EXPECT_EQ(second.StarsLit(), 0);
}

// A purchase: the building's message, then the coins, then (floors) the order check; the building
// saved its new level, and the row shows the next one.
TEST_F(UpgradeWindowTest, BuyingALevelTellsTheBuildingTakesThePriceAndReports) {
    struct Case {
        BuildType kind;
        int index;
        FactoryScene::Prefs saved;
        std::string key;
        std::vector<SendType> posts;
    } cases[] = {
        {BuildType::Axe, 0, {{"Floor_Sword", 1}, {"Floor_Axe", 3}}, "Floor_Axe",
         {SendType::OnFloorUpgrade, SendType::CoinChange, SendType::FloorUpgradeCheck}},
        {BuildType::Mine, 1, {{"Mine_1", 2}}, "Mine_1", {SendType::OnEfficiencyUpgrade, SendType::CoinChange}},
        {BuildType::Minecar, 0, {{"Minecar", 2}}, "Minecar", {SendType::OnEfficiencyUpgrade, SendType::CoinChange}},
        {BuildType::Meltingfurnace, 0, {{"MeltingLevel", 2}}, "MeltingLevel",
         {SendType::OnEfficiencyUpgrade, SendType::CoinChange}},
        // The carriage is told directly: neither floor message goes out.
        {BuildType::Carriage, 0, {{"Carriage", 2}}, "Carriage", {SendType::CoinChange}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::EnumName(c.kind));
        Start(c.saved);
        UpgradeProxy& row = Open(c.kind, c.index);
        const int before = LocalSave::GetInt(c.key, -1);
        const int price = row.needMoney;
        CurrencyMgr::Instance().SetCoin(price + 5);
        engine::Analytics::Reset();
        PostLog log;
        ASSERT_TRUE(row.btnUpgrade->Click());
        EXPECT_EQ(log.Kinds(), c.posts);
        if (c.kind == BuildType::Axe) {
            EXPECT_EQ(std::any_cast<int32_t>(log.seen[0].second.at(0)), 1);
            EXPECT_EQ(std::any_cast<BuildType>(log.seen[2].second.at(0)), BuildType::Axe);
            EXPECT_EQ(std::any_cast<int32_t>(log.seen[2].second.at(1)), before + 1);
        } else if (c.kind != BuildType::Carriage) {
            EXPECT_EQ(std::any_cast<BuildType>(log.seen[0].second.at(0)), c.kind);
            EXPECT_EQ(std::any_cast<int32_t>(log.seen[0].second.at(1)), c.index);
        }
        EXPECT_EQ(LocalSave::GetInt(c.key, -1), before + 1);
        EXPECT_EQ(CurrencyMgr::Instance().Coin(), 5);
        EXPECT_EQ(row.level, before + 1);
        EXPECT_EQ(row.txtLv->text(), "Level " + std::to_string(before + 1));
        EXPECT_NE(row.needMoney, price);
        ASSERT_EQ(engine::Analytics::Events().size(), 1u);
        EXPECT_EQ(engine::Analytics::Events()[0].name, "LevelUp");
        EXPECT_EQ(engine::Analytics::Events()[0].properties,
                  (engine::Analytics::Properties{{engine::EnumName(c.kind), before + 1}}));
    }
    // The buildings themselves moved on.
    EXPECT_EQ(HorseMgr::Instance().level(), 3);
}

TEST_F(UpgradeWindowTest, TooFewCoinsOrTheTopLevelShowATipAndChangeNothing) {
    Start({{"Floor_Sword", 1}, {"Carriage", 20}});
    UpgradeProxy& sword = Open(BuildType::Sword);
    CurrencyMgr::Instance().SetCoin(sword.needMoney - 1);
    ASSERT_TRUE(sword.btnUpgrade->Click());
    EXPECT_EQ(Tip(), "Not Much Money");
    EXPECT_EQ(LocalSave::GetInt("Floor_Sword", -1), 1);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), sword.needMoney - 1);

    // At the top level the coins are asked about first.
    UpgradeProxy& carriage = Open(BuildType::Carriage);
    EXPECT_EQ(carriage.txtUpgradeCoin->text(), "Max");
    CurrencyMgr::Instance().SetCoin(carriage.needMoney - 1);
    ASSERT_TRUE(carriage.btnUpgrade->Click());
    EXPECT_EQ(Tip(), "Not Much Money");
    CurrencyMgr::Instance().SetCoin(carriage.needMoney);
    ASSERT_TRUE(carriage.btnUpgrade->Click());
    EXPECT_EQ(Tip(), "Level is Max");
    EXPECT_EQ(HorseMgr::Instance().level(), 20);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), carriage.needMoney);
}

// Closing tells the main screen, lets it take taps again, and silences every row.
TEST_F(UpgradeWindowTest, ClosingHandsTheScreenBackAndNoRowAnswersAfterIt) {
    Start({{"Floor_Sword", 1}});
    BattleWindow* battle = BattleWindow::Instance();
    battle->isOnBattle = false;
    UpgradeProxy& sword = Open(BuildType::Sword);
    CurrencyMgr::Instance().SetCoin(1e9);
    PostLog log;
    ASSERT_TRUE(Panel().btnClose->Click());
    EXPECT_EQ(log.Kinds(), std::vector<SendType>{SendType::OnOtherWindowClose});
    EXPECT_TRUE(battle->isOnBattle);
    EXPECT_FALSE(Panel().hasOpen);
    EXPECT_EQ(WindowMgr::Instance().openList, std::vector<std::string>{"BattleWindow"});
    for (const auto& [position, row] : Panel().upgradeDic) EXPECT_EQ(row->btnUpgrade->listenerCount(), 0u);
    EXPECT_EQ(Panel().btnClose->listenerCount(), 0u);
    // While it slides away the button is still on screen, but buys nothing.
    sword.btnUpgrade->Click();
    EXPECT_EQ(LocalSave::GetInt("Floor_Sword", -1), 1);
    test::StepSeconds(1);
    EXPECT_FALSE(Panel().gameObject()->activeSelf());
}

// The main screen's upgrade button opens the panel on the floor furthest behind: in a new game the
// sword floor, which the panel builds for nothing, as its sign would.
TEST_F(UpgradeWindowTest, TheMainScreensButtonOpensTheLowestFloorWhichMayBeTheNextToBuild) {
    FactoryView* view = Start();
    BattleWindow* battle = BattleWindow::Instance();
    engine::Button* button = Util::GetChildControl<engine::Button>(battle->gameObject(), "Root/btnUpgrade");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Click());
    EXPECT_FALSE(battle->isOnBattle);
    ASSERT_TRUE(Panel().hasOpen);
    auto shown = Panel().ShownRows();
    ASSERT_EQ(shown.size(), 1u);
    UpgradeProxy& sword = Row(BuildType::Sword);
    EXPECT_EQ(shown[0], &sword);
    EXPECT_EQ(sword.level, 0);
    EXPECT_EQ(sword.needMoney, 0);
    EXPECT_EQ(sword.txtUpgradeCoin->text(), "0");
    engine::Analytics::Reset();
    ASSERT_TRUE(sword.btnUpgrade->Click());
    EXPECT_EQ(LocalSave::GetInt("Floor_Sword", -1), 1);
    ASSERT_NE(view->GetFloorViewWithFloorID(0), nullptr);
    // Its sign goes and the next one shows; the tutorial points at the first order slot.
    EXPECT_FALSE((*view->floorUnlockDic.Find(0))->itemGO->activeSelf());
    EXPECT_EQ(view->ShownUnlockSign(), 1);
    EXPECT_TRUE(battle->imgOrderBG->transform()->Find("Finger")->gameObject()->activeSelf());
    std::vector<std::string> events;
    for (const auto& e : engine::Analytics::Events()) events.push_back(e.name);
    EXPECT_EQ(events, (std::vector<std::string>{"Build", "LevelUp"}));

    struct Case {
        FactoryScene::Prefs saved;
        BuildType lowest;
    } cases[] = {
        {{{"Floor_Sword", 3}, {"Floor_Axe", 2}, {"Floor_Shield", 2}}, BuildType::Dagger},
        {{{"Floor_Sword", 20}, {"Floor_Axe", 20}, {"Floor_Shield", 19}, {"Floor_Dagger", 19}, {"Floor_Ring", 20}},
         BuildType::Shield},
        {{{"Floor_Sword", 20}, {"Floor_Axe", 20}, {"Floor_Shield", 20}, {"Floor_Dagger", 20}, {"Floor_Ring", 20}},
         BuildType::Sword},
    };
    for (const Case& c : cases) {
        Start(c.saved);
        EXPECT_EQ(UpgradeWindow::LowestFloor(), c.lowest);
        ASSERT_TRUE(Util::GetChildControl<engine::Button>(BattleWindow::Instance()->gameObject(), "Root/btnUpgrade")->Click());
        ASSERT_EQ(Panel().ShownRows().size(), 1u);
        EXPECT_EQ(Panel().ShownRows()[0]->buildType, c.lowest);
    }
}
