// The real game headless: the cost of one frame of a late-game factory with every building busy, on
// an in-memory store and on a file store as the program uses, the heap allocations such a frame
// makes (SQLite's counted apart), and the start-up of a new game.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "bench/CountingAllocator.h"
#include "bench/LateGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Long enough for the miners, carts, furnace, floors and carriage to all be in their cycles and
// for the pools to have grown to what the cycle needs.
constexpr int kWarmFrames = 180 * 60;

Options BenchOptions() {
    Options options;
    options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
    return options;
}

// Which game is in the process: a late-game one is booted once and kept for the frame benchmarks.
enum class World { None, LateGameMemory, LateGameFile, Other };
World g_world = World::None;

// The file store's folder, removed when the program ends.
struct BenchSaveDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("forgeworks-bench-game-" + std::to_string(getpid()));
    ~BenchSaveDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

bool BootLateGame(World world, std::string& error) {
    if (g_world == world) return true;
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    std::unique_ptr<engine::PreferenceStore> store;
    if (world == World::LateGameFile) {
        static BenchSaveDir dir;
        std::error_code ec;
        std::filesystem::remove_all(dir.path, ec);
        std::string message;
        store = engine::PreferenceStore::OpenFile(dir.path, &message);
        if (!store) {
            error = "the save could not be opened: " + message;
            return false;
        }
    } else {
        store = engine::PreferenceStore::OpenMemory();
    }
    bench::WriteLateGameSave(*store);
    g_world = World::Other;
    std::string failure;
    if (!Game::Boot(BenchOptions(), std::move(store), failure)) {
        error = "the game did not start: " + failure;
        return false;
    }
    for (int i = 0; i < kWarmFrames; ++i) engine::Engine::Step(kFrame);
    g_world = world;
    return true;
}

void LateGameFrame(benchmark::State& state, World world) {
    std::string error;
    if (!BootLateGame(world, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::size_t errorsBefore = engine::Log::Count(engine::LogLevel::Error);
    const double coinBefore = CurrencyMgr::Instance().Coin();
    const std::uint64_t allocationsBefore = bench::Allocations();
    const std::uint64_t bytesBefore = bench::AllocatedBytes();
    const std::uint64_t sqliteBefore = bench::SqliteAllocations();
    for (auto _ : state) engine::Engine::Step(kFrame);
    const auto frames = static_cast<double>(state.iterations());
    using benchmark::Counter;
    state.counters["allocs/frame"] =
        Counter(static_cast<double>(bench::Allocations() - allocationsBefore),
                Counter::kAvgIterations);
    state.counters["bytes/frame"] =
        Counter(static_cast<double>(bench::AllocatedBytes() - bytesBefore),
                Counter::kAvgIterations);
    if (bench::SqliteCounted())
        state.counters["sqlite allocs/frame"] =
            Counter(static_cast<double>(bench::SqliteAllocations() - sqliteBefore),
                    Counter::kAvgIterations);
    // Coins earned per game second: shows the whole chain was delivering while it was measured.
    state.counters["coin/s"] = frames > 0 ? (CurrencyMgr::Instance().Coin() - coinBefore) / (frames * kFrame) : 0;
    state.counters["errors"] = static_cast<double>(engine::Log::Count(engine::LogLevel::Error) - errorsBefore);
}

void BM_LateGameFrame(benchmark::State& state) { LateGameFrame(state, World::LateGameMemory); }
void BM_LateGameFrameOnFile(benchmark::State& state) { LateGameFrame(state, World::LateGameFile); }
BENCHMARK(BM_LateGameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LateGameFrameOnFile)->Unit(benchmark::kMicrosecond);

// From nothing (an empty process world and a new in-memory store) to the first stepped frame of a
// new game: the tables loaded and checked, the factory built, the main screen open.
void BM_StartUp(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        g_world = World::Other;
        state.ResumeTiming();
        if (!Game::Boot(BenchOptions(), engine::PreferenceStore::OpenMemory(), error)) {
            state.SkipWithError(("the game did not start: " + error).c_str());
            break;
        }
        state.PauseTiming();
        const auto& open = WindowMgr::Instance().openList;
        const bool mainOpen = open.size() == 1 && open.front() == "BattleWindow";
        state.ResumeTiming();
        if (!mainOpen) {
            state.SkipWithError("the main screen is not the one open window after the first frame");
            break;
        }
    }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

}  // namespace
