// One game frame of a late-game factory with the raw material chain at full tilt, as the real
// program runs it (a save on disk): five floors at level 20, three shafts, four carts, the furnace
// and the carriage at level 20. Reports the frame's cost and the heap allocations per frame once
// the pools and flight records are warm, SQLite's own included.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/Game.h"
#include "bench/CountingAllocator.h"
#include "bench/LateGame.h"

namespace {

// Booted once and run for three minutes of game time, so every pool and flight record exists.
bool BootLateGame() { return bench::BootLateGameOnFile("bench-chain", 180); }

void BM_LateGameFrame(benchmark::State& state) {
    if (!BootLateGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const std::uint64_t news = bench::Allocations(), sqlite = bench::SqliteAllocations();
    for (auto _ : state) Game::Step(1.0f / 60.0f);
    const auto newsPerFrame = static_cast<double>(bench::Allocations() - news);
    const auto sqlitePerFrame = static_cast<double>(bench::SqliteAllocations() - sqlite);
    using benchmark::Counter;
    state.counters["allocs/frame"] = Counter(newsPerFrame + sqlitePerFrame, Counter::kAvgIterations);
    state.counters["new/frame"] = Counter(newsPerFrame, Counter::kAvgIterations);
    state.counters["sqlite/frame"] = Counter(sqlitePerFrame, Counter::kAvgIterations);
    state.counters["sqlite counted"] = bench::SqliteCounted() ? 1 : 0;
}
BENCHMARK(BM_LateGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
