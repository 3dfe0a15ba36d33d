// One game frame of a late-game factory with the raw material chain at full tilt: five floors at
// level 20, three shafts, four carts, the furnace and the carriage at level 20. Reports the frame's
// cost and the heap allocations per frame once the pools and flight records are warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "bench/LateGame.h"
#include "engine/Log.h"
#include "engine/store/PreferenceStore.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// Counting every allocation of the process: the replacements below pair malloc with free, which
// g++ cannot see through.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Booted once and run for three minutes of game time, so every pool and flight record exists.
bool BootLateGame() { return bench::BootLateGameOnFile("bench-chain", 180); }

void BM_LateGameFrame(benchmark::State& state) {
    if (!BootLateGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        Game::Step(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_LateGameFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
