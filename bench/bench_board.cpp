// The merge board at its busiest: the late-game factory with an order for every kind, so every
// floor's weapons rise to the board; the board is full (every column at its limit for the kinds
// that come), drops are refused, a player merges a pair every two seconds and the merged weapons fly
// to their orders. Reports one frame's cost and the heap allocations per warm frame, with the
// refusals, merges and deliveries per game second that show the board was busy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/Game.h"
#include "bench/CountingAllocator.h"
#include "bench/LateGame.h"
#include "engine/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/EventSystem.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "scene/MoveProxy.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// A merge every this many frames: fewer than the floors deliver, so the board stays full.
constexpr int kMergeEvery = 120;
// The level-5 order of each kind (board level 4: every delivery needs a merge), for more weapons
// than any run delivers.
constexpr int32_t kOrders[5] = {112, 212, 312, 412, 512};
constexpr int32_t kEndless = 100000000;

BattleWindow* g_battle = nullptr;
std::uint64_t g_refused = 0;
std::uint64_t g_merges = 0;

// A free weapon's level image middle on screen.
engine::Vec2 ScreenOf(const WeaponInfo* w) {
    engine::Transform* image = w->trans->GetChild(w->level);
    return engine::EventSystem::ScreenPointOf(*image->gameObject());
}

bool Resting(const WeaponInfo* w) { return w->itemGO->GetComponent<engine::Rigidbody>()->speed() < 1; }

// The player: presses on one weapon of a resting equal pair (the highest level that merges) and
// releases on the other in the next frame.
class Player {
public:
    void Step(int frame) {
        if (release_) {
            engine::Input::QueuePointer(engine::Input::PointerAction::Up, to_);
            release_ = false;
            ++g_merges;
            return;
        }
        if (frame % kMergeEvery != 0) return;
        const auto& list = g_battle->weaponList;
        for (int level = 3; level >= 0; --level)
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i]->level != level || !Resting(list[i])) continue;
                for (std::size_t j = i + 1; j < list.size(); ++j)
                    if (list[j]->level == level && list[j]->floorType == list[i]->floorType && Resting(list[j])) {
                        engine::Input::QueuePointer(engine::Input::PointerAction::Down, ScreenOf(list[i]));
                        to_ = ScreenOf(list[j]);
                        release_ = true;
                        return;
                    }
            }
    }

private:
    bool release_ = false;
    engine::Vec2 to_{};
};

Player g_player;
int g_frame = 0;

void Frame() {
    g_player.Step(g_frame++);
    Game::Step(kFrame);
}

std::uint64_t Delivered() {
    std::uint64_t n = 0;
    for (const auto& [index, slot] : g_battle->orderDic) n += static_cast<std::uint64_t>(slot->getNum());
    return n;
}

// Boots the late game once, raises the strip, takes an order for every kind, fills the board and
// plays ten minutes so every pool, list and routine frame has grown to what the cycle needs.
bool Boot() {
    static bool booted = false, ok = false;
    if (booted) return ok;
    booted = true;
    if (!bench::BootLateGameOnFile("bench-board", 0)) return false;
    g_battle = BattleWindow::Created();
    if (!g_battle || g_battle->orderDic.size() != 5) return false;
    g_battle->OnUPClick();
    for (int32_t slot = 0; slot < 5; ++slot) {
        const std::string record = OrderRecord{kOrders[slot], kEndless, 0, 1}.Text();
        LocalSave::SetString(AddOrderProxy::RecordKey(slot), record);
        Send::SendMsg(SendType::FreshAddOrder, MsgArgs{kOrders[slot], slot, record});
    }
    // Refusals are the belt asking while the board has no room.
    MoveProxy::orderCheck.Set([](FloorType kind) {
        const bool takes = g_battle->OrderCheck(kind);
        if (!takes) ++g_refused;
        return takes;
    });
    for (int round = 0; round < 200; ++round)
        for (FloorType kind : {FloorType::Sword, FloorType::Axe, FloorType::Shield, FloorType::Dagger, FloorType::Ring})
            g_battle->GetWeapon(kind, 3);
    for (int i = 0; i < 600 * 60; ++i) Frame();
    ok = true;
    return true;
}

void BM_FullBoardFrame(benchmark::State& state) {
    if (!Boot()) {
        state.SkipWithError("the late game did not start with its orders");
        return;
    }
    const std::uint64_t allocations = bench::Allocations();
    const std::uint64_t refused = g_refused, merges = g_merges, delivered = Delivered();
    std::uint64_t cells = 0;
    for (auto _ : state) {
        Frame();
        for (const auto& column : g_battle->posInfoDic)
            for (const WeaponInfo* w : column) cells += w != nullptr;
    }
    using benchmark::Counter;
    const double frames = static_cast<double>(state.iterations());
    const double seconds = frames * kFrame;
    state.counters["allocs/frame"] = static_cast<double>(bench::Allocations() - allocations) / frames;
    state.counters["refused/s"] = static_cast<double>(g_refused - refused) / seconds;
    state.counters["merges/s"] = static_cast<double>(g_merges - merges) / seconds;
    state.counters["delivered/s"] = static_cast<double>(Delivered() - delivered) / seconds;
    state.counters["cells used"] = static_cast<double>(cells) / frames;
}
BENCHMARK(BM_FullBoardFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
