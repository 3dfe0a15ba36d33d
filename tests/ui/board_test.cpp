// The merge board: the column check, landing and settling in the grid, the bodies on screen, the
// pointer's pick, drag, merge and return, feeding orders and the clean-up after an order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/RefOrder.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"
#include "framework/InstantiateMgr.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/MoveProxy.h"
#include "ui/GameFixture.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using Cells = std::vector<std::vector<std::string>>;

class BoardTest : public test::GameFixture {
protected:
    // A stand-in weapon for grid-only checks: no item, just a kind.
    WeaponInfo block{nullptr, FloorType::Ring, 0};

    // Columns of the given free heights (rows above the first occupied one), filled below.
    void FreeHeights(const std::vector<int>& free) {
        for (int c = 0; c < BattleWindow::kColumns; ++c)
            for (int r = 0; r < BattleWindow::kRows; ++r)
                battle->posInfoDic[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                    r >= free[static_cast<std::size_t>(c)] ? &block : nullptr;
    }
    std::vector<int> Candidates(FloorType kind) {
        battle->SpawnPosListCheck(kind);
        return battle->spawnPosList;
    }
    // Takes a weapon off the board as the game does: out of the list, back to the pool, cells freed.
    void Remove(WeaponInfo* w) {
        auto& list = battle->weaponList;
        list.erase(std::remove(list.begin(), list.end(), w), list.end());
        InstantiateMgr::Instance().RecoveryObject(w->itemGO);
        battle->RemoveWeaponInfo(w->itemGO);
    }
    // One grid row on the board, in the board container's units.
    float RowHeight() const { return 104.6f * battle->scale.y; }
    // The top of the board floor in the board container, as the template lays it out.
    float FloorTop() const {
        engine::Transform* floor = battle->weapon->Find("Floor");
        auto* box = floor->gameObject()->GetComponent<engine::BoxCollider>();
        return floor->localPosition().y + box->center().y + box->size().y / 2;
    }
    // Every free weapon's body lies where its cells say: its bottom on the row below its lowest
    // cell, its left edge at its anchor column's drop x, and at rest.
    void ExpectBodiesWhereTheGridSays() {
        for (const WeaponInfo* w : battle->weaponList) {
            const int c = battle->ColumnOf(w);
            ASSERT_GE(c, 0);
            int bottom = -1;
            for (int r = 0; r < BattleWindow::kRows; ++r)
                if (battle->posInfoDic[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == w) bottom = r;
            const Vec3 at = w->trans->localPosition();
            SCOPED_TRACE(std::string(engine::EnumName(w->floorType)) + " in column " + std::to_string(c));
            EXPECT_NEAR(at.y, FloorTop() + static_cast<float>(BattleWindow::kRows - 1 - bottom) * RowHeight(), 0.05f);
            EXPECT_NEAR(at.x, battle->WeaponPos[static_cast<std::size_t>(c)].x, 0.01f);
            EXPECT_LT(w->itemGO->GetComponent<engine::Rigidbody>()->speed(), 1.0f);
        }
    }
    static Cells Column(int c, std::vector<std::string> cells) {
        Cells g(BattleWindow::kColumns, std::vector<std::string>(BattleWindow::kRows));
        g[static_cast<std::size_t>(c)] = std::move(cells);
        return g;
    }
};

}  // namespace

TEST_F(BoardTest, TheColumnCheckReadsOnlyTheFreeHeightFromTheTop) {
    using K = FloorType;
    struct Case {
        const char* name;
        std::vector<int> free;
        K kind;
        std::vector<int> columns;
    };
    const std::vector<int> empty(8, 7);
    const Case cases[] = {
        {"empty board, sword", empty, K::Sword, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"empty board, ring", empty, K::Ring, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"empty board, axe", empty, K::Axe, {0, 1, 2, 3, 4, 5, 6}},
        {"empty board, dagger", empty, K::Dagger, {0, 1, 2, 3, 4, 5, 6}},
        {"no kind", empty, K::empty, {}},
        {"free 3 takes a sword", {3, 0, 0, 0, 0, 0, 0, 0}, K::Sword, {0}},
        {"free 2 refuses a sword", {2, 2, 0, 0, 0, 0, 0, 0}, K::Sword, {}},
        {"free 2 beside free 2 takes an axe", {2, 2, 0, 0, 0, 0, 0, 0}, K::Axe, {0}},
        {"free 2 beside free 2 takes a shield", {2, 2, 0, 0, 0, 0, 0, 0}, K::Shield, {0}},
        {"free 2 beside free 1 refuses an axe", {2, 1, 0, 0, 0, 0, 0, 0}, K::Axe, {}},
        {"free 1 takes a ring", {1, 0, 0, 0, 0, 0, 0, 0}, K::Ring, {0}},
        {"free 1 refuses a sword", {1, 1, 0, 0, 0, 0, 0, 0}, K::Sword, {}},
        {"free 1 beside free 1 takes a dagger", {1, 1, 0, 0, 0, 0, 0, 0}, K::Dagger, {0}},
        {"free 1 beside none refuses a dagger", {1, 0, 1, 0, 0, 0, 0, 0}, K::Dagger, {}},
        {"only column 7 free: a ring", {0, 0, 0, 0, 0, 0, 0, 7}, K::Ring, {7}},
        {"only column 7 free: a sword", {0, 0, 0, 0, 0, 0, 0, 3}, K::Sword, {7}},
        {"only column 7 free: no dagger", {0, 0, 0, 0, 0, 0, 0, 7}, K::Dagger, {}},
        {"only column 7 free: no axe", {0, 0, 0, 0, 0, 0, 0, 7}, K::Axe, {}},
        {"only column 7 free: no shield", {0, 0, 0, 0, 0, 0, 0, 7}, K::Shield, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeHeights(c.free);
        EXPECT_EQ(Candidates(c.kind), c.columns);
        EXPECT_EQ(battle->isFull, c.columns.empty());
    }
    // A gap lower down never admits a weapon: only the top cell is taken here.
    FreeHeights(std::vector<int>(8, 7));
    battle->posInfoDic[0][0] = &block;
    EXPECT_EQ(battle->FreeHeight(0), 0);
    EXPECT_EQ(Candidates(K::Ring), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    FreeHeights(std::vector<int>(8, 7));
}

TEST_F(BoardTest, ADroppedColumnTakesNoDropOfAnyKindForOneSecond) {
    battle->GetWeapon(FloorType::Sword, 0);
    const int sword = battle->ColumnOf(battle->weaponList.back());
    EXPECT_EQ(battle->checkPosList, (std::vector<int>{sword}));
    battle->GetWeapon(FloorType::Axe, 0);
    const int axe = battle->ColumnOf(battle->weaponList.back());
    EXPECT_TRUE(axe != sword && axe + 1 != sword) << sword << " " << axe;
    EXPECT_EQ(battle->checkPosList, (std::vector<int>{sword, axe, axe + 1}));
    // No candidate of any kind covers a busy column.
    for (FloorType kind : {FloorType::Sword, FloorType::Ring, FloorType::Axe, FloorType::Shield, FloorType::Dagger})
        for (int anchor : Candidates(kind))
            for (int c = anchor; c < anchor + BattleWindow::WeaponWidth(kind); ++c)
                EXPECT_TRUE(c != sword && c != axe && c != axe + 1) << engine::EnumName(kind) << " at " << anchor;
    test::StepSeconds(0.95f);
    EXPECT_EQ(battle->checkPosList.size(), 3u);
    test::StepSeconds(0.1f);
    EXPECT_TRUE(battle->checkPosList.empty());
    EXPECT_EQ(Candidates(FloorType::Sword).size(), 8u);
}

TEST_F(BoardTest, DropsLandOnTheHighestOccupiedCellOfTheirColumnsAndTheBodiesRestThere) {
    RaiseStrip();
    // Empty board: a sword takes rows 4 to 6.
    DropSettled(FloorType::Sword, 0, 0);
    EXPECT_EQ(Grid()[0], (std::vector<std::string>{"", "", "", "", "Sword0", "Sword0", "Sword0"}));
    // Free heights 5 and 3 under an axe: it rests on the higher stack, rows 1 and 2 of both.
    DropSettled(FloorType::Ring, 0, 2);
    DropSettled(FloorType::Ring, 1, 2);
    DropSettled(FloorType::Sword, 1, 3);
    DropSettled(FloorType::Ring, 2, 3);
    ASSERT_EQ(battle->FreeHeight(2), 5);
    ASSERT_EQ(battle->FreeHeight(3), 3);
    DropSettled(FloorType::Axe, 0, 2);
    EXPECT_EQ(Grid()[2], (std::vector<std::string>{"", "Axe0", "Axe0", "", "", "Ring1", "Ring0"}));
    EXPECT_EQ(Grid()[3], (std::vector<std::string>{"", "Axe0", "Axe0", "Ring2", "Sword1", "Sword1", "Sword1"}));
    // An empty left column beside a neighbour holding one weapon in row 6: rows 4 and 5.
    DropSettled(FloorType::Dagger, 0, 6);
    DropSettled(FloorType::Shield, 3, 5);
    EXPECT_EQ(Grid()[5], (std::vector<std::string>{"", "", "", "", "Shield3", "Shield3", ""}));
    EXPECT_EQ(Grid()[6], (std::vector<std::string>{"", "", "", "", "Shield3", "Shield3", "Dagger0"}));
    EXPECT_EQ(Grid()[7], (std::vector<std::string>{"", "", "", "", "", "", "Dagger0"}));
    Settle();
    ExpectBodiesWhereTheGridSays();
    // The level image shows, at its kind's anchored position and the board's scale.
    const WeaponInfo* shield = battle->weaponList.back();
    EXPECT_TRUE(shield->trans->Find("3")->gameObject()->activeSelf());
    EXPECT_FALSE(shield->trans->Find("0")->gameObject()->activeSelf());
    const auto* rt = shield->trans->Find("3")->gameObject()->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(rt->anchoredPosition().x, 102.8f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition().y, 101.7f, 1e-3f);
    EXPECT_EQ(shield->trans->localScale(), battle->scale);
    EXPECT_EQ(shield->itemGO->name(), "imgShield(Clone)");
}

TEST_F(BoardTest, AFullBoardDropsNothing) {
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 7; ++i) DropSettled(FloorType::Ring, 0, c);
    ASSERT_EQ(battle->weaponList.size(), 56u);
    battle->GetWeapon(FloorType::Ring, 0);
    EXPECT_TRUE(battle->isFull);
    EXPECT_EQ(battle->weaponList.size(), 56u);
    Settle(3);
    ExpectBodiesWhereTheGridSays();
}

TEST_F(BoardTest, RemovalsSettleInOnePassThatMayLeaveAGap) {
    // The bottom weapon of a column goes: the ones above come down by its height.
    DropSettled(FloorType::Ring, 0, 3);
    WeaponInfo* ring = battle->weaponList.back();
    DropSettled(FloorType::Ring, 1, 3);
    DropSettled(FloorType::Sword, 2, 3);
    Remove(ring);
    EXPECT_EQ(Grid(), Column(3, {"", "", "", "Sword2", "Sword2", "Sword2", "Ring1"}));
    Settle();
    ExpectBodiesWhereTheGridSays();

    // The pass meets the upper dagger (columns 0 and 1) before the lower one (columns 1 and 2)
    // moves down in column 2's turn: the upper one keeps a gap until the next removal.
    SetUp();
    WeaponInfo* bottom = Drop(FloorType::Ring, 0, 2);
    DropSettled(FloorType::Ring, 1, 2);
    DropSettled(FloorType::Dagger, 0, 1);
    DropSettled(FloorType::Dagger, 1, 0);
    WeaponInfo* far = Drop(FloorType::Ring, 2, 7);
    EXPECT_EQ(Grid()[1], (std::vector<std::string>{"", "", "", "Dagger1", "Dagger0", "", ""}));
    Remove(bottom);
    EXPECT_EQ(Grid()[0], (std::vector<std::string>{"", "", "", "Dagger1", "", "", ""}));
    EXPECT_EQ(Grid()[1], (std::vector<std::string>{"", "", "", "Dagger1", "", "Dagger0", ""}));
    EXPECT_EQ(Grid()[2], (std::vector<std::string>{"", "", "", "", "", "Dagger0", "Ring1"}));
    Remove(far);
    EXPECT_EQ(Grid()[1], (std::vector<std::string>{"", "", "", "", "Dagger1", "Dagger0", ""}));
    Settle();
    ExpectBodiesWhereTheGridSays();
}

TEST_F(BoardTest, MergingTwoEqualWeaponsMakesTheNextLevelAndEveryOtherReleaseReturnsTheItem) {
    RaiseStrip();
    WeaponInfo* a = Drop(FloorType::Sword, 0, 0);
    WeaponInfo* b = Drop(FloorType::Sword, 0, 1);
    WeaponInfo* higher = Drop(FloorType::Sword, 1, 2);
    WeaponInfo* ring = Drop(FloorType::Ring, 0, 3);
    WeaponInfo* three = Drop(FloorType::Sword, 3, 4);
    WeaponInfo* three2 = Drop(FloorType::Sword, 3, 5);
    WeaponInfo* top = Drop(FloorType::Sword, 4, 6);
    WeaponInfo* top2 = Drop(FloorType::Sword, 4, 7);
    Settle();
    const Cells before = Grid();
    const std::size_t count = battle->weaponList.size();

    struct Refusal {
        const char* name;
        WeaponInfo* from;
        Vec2 to;
    };
    const Refusal refusals[] = {
        {"onto itself", a, ScreenOf(a)},
        {"onto another kind", a, ScreenOf(ring)},
        {"onto another level", a, ScreenOf(higher)},
        {"onto nothing", a, ScreenOf(a) + Vec2{0, 200}},
        {"level 4 does not merge", top, ScreenOf(top2)},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        engine::Transform* image = r.from->trans->Find(std::to_string(r.from->level));
        const Vec3 start = image->position();
        Drag(ScreenOf(r.from), r.to);
        EXPECT_EQ(Grid(), before);
        EXPECT_EQ(battle->weaponList.size(), count);
        EXPECT_EQ(image->position(), start);
        EXPECT_EQ(image->localPosition().z, 0);
        EXPECT_EQ(r.from->trans->parent(), battle->weapon);
        EXPECT_EQ(battle->getWeapon, nullptr);  // let go with its image back in place
    }
    // Let go: a later press on the empty board and a drag do not move it.
    engine::Transform* aImage = a->trans->Find("0");
    const Vec3 rest = aImage->position();
    Drag(ScreenOf(a) + Vec2{0, 200}, ScreenOf(a) + Vec2{60, 260});
    EXPECT_EQ(aImage->position(), rest);

    const std::size_t idle = InstantiateMgr::Instance().IdleCount("imgSword");
    engine::GameObject* held = a->itemGO;
    Drag(ScreenOf(a), ScreenOf(b));
    EXPECT_EQ(battle->weaponList.size(), count - 1);
    EXPECT_EQ(std::count(battle->weaponList.begin(), battle->weaponList.end(), b), 1);
    EXPECT_EQ(b->level, 1);
    EXPECT_TRUE(b->trans->Find("1")->gameObject()->activeSelf());
    EXPECT_FALSE(b->trans->Find("0")->gameObject()->activeSelf());
    EXPECT_FALSE(held->activeSelf());
    EXPECT_EQ(InstantiateMgr::Instance().IdleCount("imgSword"), idle + 1);
    EXPECT_EQ(Grid()[0], std::vector<std::string>(7));
    EXPECT_EQ(Grid()[1][6], "Sword1");  // the merged weapon keeps its body and cells

    Drag(ScreenOf(three), ScreenOf(three2));
    EXPECT_EQ(three2->level, 4);
    EXPECT_TRUE(three2->trans->Find("4")->gameObject()->activeSelf());
    EXPECT_EQ(battle->weaponList.size(), count - 2);
    Settle();
    ExpectBodiesWhereTheGridSays();
}

TEST_F(BoardTest, TheGrabbedPointStaysUnderThePointerAndTheItemDrawsAboveTheBoard) {
    RaiseStrip();
    WeaponInfo* w = Drop(FloorType::Axe, 1, 2);
    Settle();
    engine::Transform* image = w->trans->Find("1");
    const Vec2 grab = ScreenOf(w) + Vec2{12, -7};
    const Vec2 offset = ScreenOf(w) - grab;  // the image's middle, seen from the pointer
    using Action = engine::Input::PointerAction;
    engine::Input::QueuePointer(Action::Down, grab);
    test::StepFrames(1);
    ASSERT_EQ(battle->getWeapon, w->trans);
    EXPECT_EQ(battle->getType, "imgAxe(Clone)");
    EXPECT_EQ(battle->getLevel, 1);
    EXPECT_EQ(w->trans->parent(), battle->orderBG->parent());
    EXPECT_NEAR(image->position().z, battle->startPos.z - 50, 1e-4f);
    const Vec3 body = w->trans->position();
    for (Vec2 step : {Vec2{40, 10}, Vec2{-90, 130}, Vec2{3, 3}}) {
        engine::Input::QueuePointer(Action::Move, grab + step);
        test::StepFrames(1);
        const Vec2 now = engine::EventSystem::ScreenPointOf(*image->gameObject());
        EXPECT_NEAR(now.x - (grab + step).x, offset.x, 0.5f);
        EXPECT_NEAR(now.y - (grab + step).y, offset.y, 0.5f);
    }
    EXPECT_EQ(w->trans->position(), body);  // only the image moves; the body stays at rest
    engine::Input::QueuePointer(Action::Up, grab + Vec2{3, 3});
    test::StepFrames(1);
    EXPECT_EQ(w->trans->parent(), battle->weapon);
}

TEST_F(BoardTest, NoPickOfAFallingWeaponOrWhileAnotherWindowCoversTheBoard) {
    RaiseStrip();
    WeaponInfo* w = Drop(FloorType::Sword, 0, 4);
    test::StepFrames(3);
    ASSERT_GE(w->itemGO->GetComponent<engine::Rigidbody>()->speed(), 1.0f);
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, ScreenOf(w));
    test::StepFrames(1);
    EXPECT_EQ(battle->getWeapon, nullptr);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, ScreenOf(w));
    Settle();

    battle->isOnBattle = false;
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, ScreenOf(w));
    test::StepFrames(1);
    EXPECT_EQ(battle->getWeapon, nullptr);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, ScreenOf(w));
    test::StepFrames(1);
    battle->isOnBattle = true;
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, ScreenOf(w));
    test::StepFrames(1);
    EXPECT_EQ(battle->getWeapon, w->trans);
}

TEST_F(BoardTest, TheBeltAsksTheBoardWhetherAnOrderWaitsAndThereIsRoom) {
    EXPECT_TRUE(MoveProxy::orderCheck.IsSet());
    EXPECT_FALSE(MoveProxy::orderCheck(FloorType::Sword));  // no order
    Accept(0, 104, 5, 16, 480);
    EXPECT_TRUE(MoveProxy::orderCheck(FloorType::Sword));
    EXPECT_FALSE(MoveProxy::orderCheck(FloorType::Ring));
    // No column with three free cells: no room for a sword.
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 5; ++i) Drop(FloorType::Ring, 0, c);
    EXPECT_FALSE(MoveProxy::orderCheck(FloorType::Sword));
    EXPECT_TRUE(battle->isFull);
}

// Slot 1 opens at level 3.
class BoardOrdersTest : public BoardTest {
protected:
    void SetUp() override { Boot({{"IsOnTeach", int32_t{0}}, {"Level", int32_t{3}}}); }
};

TEST_F(BoardOrdersTest, WeaponsOfTheWantedLevelFlyToTheFirstSlotThatTakesThemEachAfterHalfASecond) {
    // Three level-2 rings wait; accepting an order of level 3 for two sends none of them yet.
    for (int c = 0; c < 3; ++c) Drop(FloorType::Ring, 2, c);
    AddOrderProxy& first = Accept(0, 504, 2, 24, 268);
    AddOrderProxy& second = Accept(1, 505, 2, 26, 414);
    ASSERT_EQ(first.refOrder->level, 3);
    EXPECT_EQ(battle->weaponList.size(), 3u);
    EXPECT_EQ(first.WeaponNum, 0);
    // The next drop of the kind feeds the first slot only, from the front of the list.
    engine::GameObject* firstItem = battle->weaponList[0]->itemGO;
    WeaponInfo* thirdRing = battle->weaponList[2];
    Drop(FloorType::Ring, 0, 5);
    EXPECT_EQ(first.WeaponNum, 2);
    EXPECT_EQ(second.WeaponNum, 0);
    ASSERT_EQ(battle->weaponList.size(), 2u);
    EXPECT_EQ(battle->weaponList[0], thirdRing);
    EXPECT_EQ(battle->weaponList[1]->level, 0);
    // Promised weapons keep their cells for half a second, then leave for the slot.
    test::StepSeconds(0.45f);
    EXPECT_EQ(Grid()[0][6], "Ring2");
    EXPECT_TRUE(firstItem->activeSelf());
    test::StepSeconds(0.1f);
    EXPECT_EQ(Grid()[0], std::vector<std::string>(7));
    EXPECT_EQ(Grid()[1], std::vector<std::string>(7));
    EXPECT_EQ(Grid()[2][6], "Ring2");
    EXPECT_FALSE(firstItem->activeSelf());
    // The trails arrive and count; the order completes.
    ASSERT_TRUE(test::StepUntil([&] { return first.addOrderState == AddOrderState::CanUse; }, 600));
    EXPECT_EQ(first.getNum(), 0);
    // The second slot still wants level-3 rings: the level-2 ring left is discarded, the level-0 one stays.
    ASSERT_EQ(battle->weaponList.size(), 1u);
    EXPECT_EQ(battle->weaponList[0]->level, 0);
    // Merges up to level 2 feed the second slot.
    RaiseStrip();
    WeaponInfo* a = battle->weaponList[0];
    WeaponInfo* b = Drop(FloorType::Ring, 0, 6);
    WeaponInfo* c = Drop(FloorType::Ring, 1, 7);
    Settle();
    Drag(ScreenOf(a), ScreenOf(b));
    ASSERT_EQ(b->level, 1);
    EXPECT_EQ(second.WeaponNum, 0);
    Drag(ScreenOf(b), ScreenOf(c));
    EXPECT_EQ(second.WeaponNum, 1);
    EXPECT_TRUE(battle->weaponList.empty());
}

TEST_F(BoardOrdersTest, APromisedWeaponCannotBePickedNorMergedInto) {
    RaiseStrip();
    Drop(FloorType::Ring, 1, 0);
    Drop(FloorType::Ring, 1, 1);
    Settle();
    WeaponInfo* promised = battle->weaponList[0];
    WeaponInfo* other = battle->weaponList[1];
    const Vec2 promisedAt = ScreenOf(promised);
    const Vec2 otherAt = ScreenOf(other);
    AddOrderProxy& slot = Accept(0, 500, 1, 16, 112);
    battle->FreshOrder(FloorType::Ring);
    ASSERT_EQ(slot.WeaponNum, 1);
    // Within its half second on the board: no pick, and no merge into it.
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, promisedAt);
    test::StepFrames(1);
    EXPECT_EQ(battle->getWeapon, nullptr);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, promisedAt);
    test::StepFrames(1);
    Drag(otherAt, promisedAt);
    EXPECT_EQ(other->level, 1);
    EXPECT_EQ(battle->weaponList.size(), 1u);
    ASSERT_TRUE(test::StepUntil([&] { return slot.addOrderState == AddOrderState::CanUse; }, 600));
}

TEST_F(BoardOrdersTest, AfterAnOrderItsLevelIsDiscardedWhileTheKindIsWantedElseEveryWeaponOfTheKindIsSold) {
    Accept(1, 112, 5, 32, 17760);  // swords of level 5 are still wanted
    for (auto [kind, level, column] : {std::tuple{FloorType::Sword, 1, 0}, {FloorType::Sword, 1, 1},
                                       {FloorType::Sword, 2, 2}, {FloorType::Sword, 3, 3},
                                       {FloorType::Ring, 0, 4}, {FloorType::Ring, 2, 5}, {FloorType::Ring, 1, 6}})
        Drop(kind, level, column);
    const double coins = CurrencyMgr::Instance().Coin();
    test::Listener fx(SendType::PlayFX);
    battle->FinishCheck(FloorType::Sword, 2);
    EXPECT_EQ(fx.count, 2);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins);
    std::vector<std::string> left;
    for (const WeaponInfo* w : battle->weaponList)
        left.push_back(std::string(engine::EnumName(w->floorType)) + std::to_string(w->level));
    EXPECT_EQ(left, (std::vector<std::string>{"Sword2", "Sword3", "Ring0", "Ring2", "Ring1"}));
    EXPECT_EQ(Grid()[0], std::vector<std::string>(7));

    // No slot wants rings: each is sold, one every 0.1 seconds, at the floor coins of its level.
    const FactoryMgr& f = FactoryMgr::Instance();
    battle->FinishCheck(FloorType::Ring, 3);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + f.GetFloorCoin(0));
    test::StepSeconds(0.1f, 0.05f);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + f.GetFloorCoin(0) + f.GetFloorCoin(10));
    test::StepSeconds(0.1f, 0.05f);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + f.GetFloorCoin(0) + f.GetFloorCoin(10) + f.GetFloorCoin(5));
    test::StepSeconds(0.5f);
    EXPECT_EQ(fx.count, 5);
    ASSERT_EQ(battle->weaponList.size(), 2u);  // the swords
    EXPECT_EQ(Grid()[4], std::vector<std::string>(7));
    EXPECT_EQ(Grid()[6], std::vector<std::string>(7));
}

TEST_F(BoardOrdersTest, AnItemTakenOffTheBoardWhileHeldIsLetGo) {
    RaiseStrip();
    WeaponInfo* w = Drop(FloorType::Axe, 0, 3);
    Settle();
    engine::GameObject* item = w->itemGO;
    const Vec2 at = ScreenOf(w);
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, at);
    test::StepFrames(1);
    ASSERT_EQ(battle->getWeapon, w->trans);
    battle->FinishCheck(FloorType::Axe, 2);  // nobody wants axes: sold at once
    EXPECT_EQ(battle->getWeapon, nullptr);
    EXPECT_FALSE(item->activeSelf());
    engine::Input::QueuePointer(engine::Input::PointerAction::Move, at + Vec2{50, 0});
    test::StepFrames(1);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, at + Vec2{50, 0});
    test::StepFrames(1);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_TRUE(battle->weaponList.empty());
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);  // given back once
}
