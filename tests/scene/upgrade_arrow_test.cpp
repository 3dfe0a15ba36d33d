// The upgrade arrow that every building shares, and the prices behind it: one table over the five
// kinds of building, each priced by its own rule from the shipped tables.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryInfo.h"
#include "model/UpgradePrice.h"
#include "scene/FloorView.h"
#include "scene/MeltInfo.h"
#include "support/ChainScene.h"

using test::ChainScene;
using test::FactoryScene;

namespace {

class UpgradeArrowTest : public ::testing::Test {
protected:
    void TearDown() override { engine::ResetWorld(); }
};

int LevelRowPrice(FactoryView* view, int row) { return (*view->factoryInfo->floorLevelDic.Find(row))->NeedCoin; }

// NeedCoin of the floor kind's price row for `level`, read from the table rows themselves.
int FloorRowPrice(FactoryView* view, FloorType kind, int level) {
    for (const auto& [id, row] : view->factoryInfo->floorInfoDic)
        if (static_cast<int>(row->buildType) == static_cast<int>(kind) && row->FloorLevel == level) return row->NeedCoin;
    ADD_FAILURE() << "no price row for level " << level;
    return 0;
}

FloorView* Floor(FactoryView* view, FloorType kind) { return view->GetFloorViewWithFloorID(static_cast<int>(kind)); }

struct Building {
    const char* name;
    BuildType kind;
    int shaft;
    FactoryScene::Prefs saved;  // puts the building at `level`
    int level;
    std::function<int(FactoryView*)> price;  // of its next level, straight from the tables
    std::function<engine::Transform*(FactoryView*)> arrow;
    std::function<void(FactoryView*, int)> setLevel;
};

// A production floor of `kind` bought up to `level`.
Building FloorAt(const char* name, FloorType kind, int level) {
    return {name,
            static_cast<BuildType>(kind),
            0,
            {{"Floor_" + engine::EnumName(kind), level}},
            level,
            [kind, level](FactoryView* v) { return FloorRowPrice(v, kind, level); },
            [kind](FactoryView* v) { return Floor(v, kind)->upgradeArrow; },
            [kind](FactoryView* v, int top) {
                Floor(v, kind)->floorInfo()->SetLevel(top);
                Floor(v, kind)->FreshView();
            }};
}

const Building kBuildings[] = {
    FloorAt("sword floor", FloorType::Sword, 4),
    FloorAt("ring floor", FloorType::Ring, 12),
    // The level-1 row prices the shafts: shaft 2 at level 3 costs 3 × ⌊100 × 100 / 5⌋.
    {"shaft 2", BuildType::Mine, 2, {{"Mine_2", 3}, {"Floor_Sword", 1}}, 3, [](FactoryView*) { return 6000; },
     [](FactoryView* v) { return ChainScene::Shaft(v, 2).upgradeArrow; },
     [](FactoryView* v, int level) { ChainScene::Shaft(v, 2).SetLevel(level); }},
    {"minecar line", BuildType::Minecar, 0, {{"Minecar", 3}}, 3, [](FactoryView* v) { return LevelRowPrice(v, 3); },
     [](FactoryView* v) { return v->tracmcarInfo->upgradeArrow; },
     [](FactoryView* v, int level) { v->tracmcarInfo->SetLevel(level); }},
    // The furnace at level 5 is priced by level row ⌊5 × 1.2⌋ = 6.
    {"furnace", BuildType::Meltingfurnace, 0, {{"MeltingLevel", 5}}, 5,
     [](FactoryView* v) { return LevelRowPrice(v, 6); },
     [](FactoryView* v) { return v->meltingInfo->meltInfo->upgradeArrow; },
     [](FactoryView* v, int level) { v->meltingInfo->SetLevel(level); }},
    {"carriage", BuildType::Carriage, 0, {{"Carriage", 7}}, 7, [](FactoryView* v) { return LevelRowPrice(v, 7); },
     [](FactoryView*) { return HorseMgr::Instance().upgrade; },
     [](FactoryView*, int level) { HorseMgr::Instance().SetLevel(level); }},
};

TEST_F(UpgradeArrowTest, EveryBuildingShowsItsArrowFromThePriceOfItsNextLevelBelowItsHighestLevel) {
    for (const Building& b : kBuildings) {
        SCOPED_TRACE(b.name);
        FactoryView* view = ChainScene::Start(b.saved);
        ASSERT_NE(view, nullptr);
        engine::Transform* arrow = b.arrow(view);
        ASSERT_NE(arrow, nullptr);
        const int price = b.price(view);
        // The one place that prices the building for the arrow, and for the upgrade panel.
        EXPECT_EQ(UpgradePrice::Next(*view->factoryInfo, b.kind, b.level, b.shaft), std::optional<int32_t>(price));

        CurrencyMgr::Instance().SetCoin(price - 1);
        EXPECT_FALSE(arrow->gameObject()->activeSelf());
        CurrencyMgr::Instance().SetCoin(price);
        EXPECT_TRUE(arrow->gameObject()->activeSelf());
        CurrencyMgr::Instance().SetCoin(price - 1);
        EXPECT_FALSE(arrow->gameObject()->activeSelf()) << "the arrow follows every coin change";

        // The highest level shows no arrow, whatever the coins.
        CurrencyMgr::Instance().SetCoin(price);
        b.setLevel(view, view->factoryInfo->GetBuildMaxLevel(b.kind));
        CurrencyMgr::Instance().SetCoin(1e12);
        EXPECT_FALSE(arrow->gameObject()->activeSelf());
    }
}

TEST_F(UpgradeArrowTest, TheArrowsFollowTheCoinsPaidOutAtStartUp) {
    // The axe floor's box is paid while the floors are built: after the chain's buildings and the
    // sword floor have set their arrows, before any coin change reaches them.
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"TakeCoinAxe", 1000}});
    ASSERT_EQ(CurrencyMgr::Instance().Coin(), 1000);
    const std::pair<const char*, engine::Transform*> arrows[] = {
        {"shaft 0", ChainScene::Shaft(view, 0).upgradeArrow},
        {"minecar line", view->tracmcarInfo->upgradeArrow},
        {"furnace", view->meltingInfo->meltInfo->upgradeArrow},
        {"sword floor", Floor(view, FloorType::Sword)->upgradeArrow},
        {"axe floor", Floor(view, FloorType::Axe)->upgradeArrow},
        {"carriage", HorseMgr::Instance().upgrade},
    };
    for (const auto& [name, arrow] : arrows) EXPECT_TRUE(arrow->gameObject()->activeSelf()) << name;
}

TEST_F(UpgradeArrowTest, AShaftNotYetBoughtShowsNoArrowItsSignSellsIt) {
    FactoryView* view = ChainScene::Start();
    MineInfo& locked = ChainScene::Shaft(view, 1);
    ASSERT_EQ(locked.level(), 0);
    EXPECT_EQ(UpgradePrice::Next(*view->factoryInfo, BuildType::Mine, 0, 1), std::nullopt);
    CurrencyMgr::Instance().SetCoin(1e12);
    EXPECT_FALSE(locked.upgradeArrow->gameObject()->activeSelf());
    EXPECT_TRUE(ChainScene::Shaft(view, 0).upgradeArrow->gameObject()->activeSelf());
}

TEST_F(UpgradeArrowTest, EachKindIsPricedByItsOwnRule) {
    // Shafts: level × ⌊needCoin × 10^shaft / 5⌋ in 32-bit integers.
    EXPECT_EQ(UpgradePrice::MineCost(3, 100, 2), 6000);
    EXPECT_EQ(UpgradePrice::MineCost(1, 100, 0), 20);
    EXPECT_EQ(UpgradePrice::MineCost(4, 57, 1), 4 * 114);  // 570 / 5 truncates

    // The furnace's price row: ⌊level × 1.2⌋ in single precision, exact at multiples of 5.
    struct Row {
        int level, row;
    };
    for (const Row& c : {Row{1, 1}, Row{2, 2}, Row{3, 3}, Row{4, 4}, Row{5, 6}, Row{10, 12}, Row{15, 18}, Row{19, 22}})
        EXPECT_EQ(UpgradePrice::FurnaceRow(c.level), c.row) << c.level;

    // A level the tables do not price has no next level to buy.
    FactoryView* view = ChainScene::Start({{"Floor_Sword", 1}});
    const FactoryInfo& f = *view->factoryInfo;
    EXPECT_EQ(UpgradePrice::Next(f, BuildType::Minecar, 999), std::nullopt);
    EXPECT_EQ(UpgradePrice::Next(f, BuildType::Sword, 999), std::nullopt);
    // A floor's price at level 0 is its unlock price (free for the sword floor).
    EXPECT_EQ(UpgradePrice::Next(f, BuildType::Sword, 0), std::optional<int32_t>(0));
    EXPECT_EQ(UpgradePrice::Next(f, BuildType::Axe, 0), std::optional<int32_t>(FloorRowPrice(view, FloorType::Axe, 0)));
}

}  // namespace
