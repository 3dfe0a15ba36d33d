// One game frame of a late-game factory with the raw material chain at full tilt: five floors at
// level 20, three shafts, four carts, the furnace and the carriage at level 20. Reports the frame's
// cost and the heap allocations per frame once the pools and flight records are warm.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "bench/CountingAllocator.h"
#include "bench/LateGame.h"
#include "engine/Log.h"
#include "engine/store/PreferenceStore.h"

namespace {

// Booted once and run for three minutes of game time, so every pool and flight record exists.
bool BootLateGame() { return bench::BootLateGameOnFile("bench-chain", 180); }

void BM_LateGameFrame(benchmark::State& state) {
    if (!BootLateGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const std::uint64_t before = bench::Allocations();
    long long frames = 0;
    for (auto _ : state) {
        Game::Step(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_LateGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
