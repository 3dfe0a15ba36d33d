#pragma once
// The whole game booted headless from a save (as the program boots it), with helpers for the main
// screen's board and order slots: drops into a chosen column, pointer drags between board items,
// orders put into slots as the offers window does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/EventSystem.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "game/Launch.h"
#include "support/Listener.h"
#include "support/Scenario.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"

namespace test {

class GameFixture : public ::testing::Test {
protected:
    using Prefs = std::vector<std::pair<std::string, engine::PrefValue>>;

    // A past-the-tutorial save unless the test gives its own.
    void SetUp() override { Boot({{"IsOnTeach", int32_t{0}}}); }

    // A clean process with `saved` in the store, started as the program starts.
    void Boot(const Prefs& saved) {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        engine::PreferenceStore& store = engine::PreferenceStore::Current();
        for (const auto& [key, value] : saved) {
            if (auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
            else if (auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
            else store.SetString(key, std::get<std::string>(value));
        }
        engine::Scene::Current().CreateObject("Launch")->AddComponent<Launch>();
        StepFrames(1);
        ASSERT_FALSE(Launch::Instance().startFailed()) << Launch::Instance().startError();
        battle = BattleWindow::Created();
        ASSERT_NE(battle, nullptr);
    }
    // Ends the process keeping what it saved, and starts again on it.
    void Restart() { Boot(engine::PreferenceStore::Current().Entries()); }

    AddOrderProxy& SlotAt(int index) { return *battle->Slot(index); }

    // An order accepted into a slot as the offers window accepts it: record stored, then posted.
    AddOrderProxy& Accept(int slot, int orderID, int needNum, int exp, int coin) {
        const std::string record = OrderRecord{orderID, needNum, exp, coin}.Text();
        LocalSave::SetString(AddOrderProxy::RecordKey(slot), record);
        Send::SendMsg(SendType::FreshAddOrder, MsgArgs{orderID, slot, record});
        return SlotAt(slot);
    }

    // Drops a weapon anchored at `column`: every other anchor is kept busy for the drop.
    WeaponInfo* Drop(FloorType kind, int level, int column) {
        const int width = BattleWindow::WeaponWidth(kind);
        battle->checkPosList.clear();
        for (int c = 0; c < BattleWindow::kColumns; ++c)
            if (c < column || c >= column + width) battle->checkPosList.push_back(c);
        const std::size_t before = battle->weaponList.size();
        battle->GetWeapon(kind, level);
        battle->checkPosList.clear();
        return battle->weaponList.size() > before ? battle->weaponList.back() : nullptr;
    }

    // A drop that has come to rest before the next: the game never drops into a column twice
    // within a second, while a weapon may still be falling there.
    WeaponInfo* DropSettled(FloorType kind, int level, int column) {
        WeaponInfo* w = Drop(kind, level, column);
        StepSeconds(1);
        return w;
    }
    // Lets falling items come to rest.
    static void Settle(float seconds = 2) { StepSeconds(seconds); }

    void RaiseStrip() {
        if (!battle->isUP) battle->OnUPClick();
        StepSeconds(1);
    }

    // Where a pointer lands on a board weapon: the middle of its level image.
    static engine::Vec2 ScreenOf(const WeaponInfo* w) {
        engine::Transform* image = w->trans->Find(std::to_string(w->level));
        return engine::EventSystem::ScreenPointOf(*image->gameObject());
    }
    // Press at `from`, move over a few frames, release at `to`.
    static void Drag(engine::Vec2 from, engine::Vec2 to) {
        using Action = engine::Input::PointerAction;
        engine::Input::QueuePointer(Action::Down, from);
        StepFrames(1);
        for (int i = 1; i <= 5; ++i) {
            engine::Input::QueuePointer(Action::Move, from + (to - from) * (static_cast<float>(i) / 5));
            StepFrames(1);
        }
        engine::Input::QueuePointer(Action::Up, to);
        StepFrames(1);
    }

    // The grid as kind and level names, column by column, row 0 at the top ("" for empty).
    std::vector<std::vector<std::string>> Grid() const {
        std::vector<std::vector<std::string>> grid;
        for (const auto& column : battle->posInfoDic) {
            std::vector<std::string> cells;
            for (const WeaponInfo* w : column)
                cells.push_back(w ? std::string(engine::EnumName(w->floorType)) + std::to_string(w->level) : "");
            grid.push_back(cells);
        }
        return grid;
    }

    BattleWindow* battle = nullptr;
};

}  // namespace test
