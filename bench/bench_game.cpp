// The real game headless: the cost of one frame of a late-game factory with every building busy, on
// an in-memory store and on a file store as the program uses, the heap allocations such a frame
// makes (SQLite's counted apart), and the start-up of a new game.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "bench/LateGame.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"

// This program replaces the global allocator with malloc/free to count allocations; g++ sees the
// inlined free() of memory that came through operator new and warns of a mismatch that is not one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every operator new of this program is counted, so a frame's allocations can be read off as the
// difference of two counts. Only this benchmark program replaces them.
namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<std::uint64_t> g_allocatedBytes{0};

void* Allocate(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* AllocateAligned(std::size_t size, std::align_val_t align) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment.
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
void* OrThrow(void* p) {
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return OrThrow(AllocateAligned(size, align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return OrThrow(AllocateAligned(size, align)); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

// The preference store's SQLite allocates with malloc, out of sight of operator new: its
// allocations are counted apart, through SQLite's own allocator hook, set before its first use.
// The store puts its recycling free lists on top of this hook, so what is counted is what reaches
// the heap.
namespace {
std::atomic<std::uint64_t> g_sqliteAllocations{0};
sqlite3_mem_methods g_sqliteDefault{};

void* SqliteMalloc(int size) {
    g_sqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_sqliteDefault.xMalloc(size);
}
void* SqliteRealloc(void* p, int size) {
    g_sqliteAllocations.fetch_add(1, std::memory_order_relaxed);
    return g_sqliteDefault.xRealloc(p, size);
}

const bool g_sqliteCounted = [] {
    sqlite3_mem_methods counting{};
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqliteDefault) != SQLITE_OK) return false;
    counting = g_sqliteDefault;
    counting.xMalloc = SqliteMalloc;
    counting.xRealloc = SqliteRealloc;
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK;
}();
}  // namespace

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
    const std::uint64_t allocationsBefore = g_allocations.load(std::memory_order_relaxed);
    const std::uint64_t bytesBefore = g_allocatedBytes.load(std::memory_order_relaxed);
    const std::uint64_t sqliteBefore = g_sqliteAllocations.load(std::memory_order_relaxed);
    for (auto _ : state) engine::Engine::Step(kFrame);
    const auto frames = static_cast<double>(state.iterations());
    using benchmark::Counter;
    state.counters["allocs/frame"] =
        Counter(static_cast<double>(g_allocations.load(std::memory_order_relaxed) - allocationsBefore),
                Counter::kAvgIterations);
    state.counters["bytes/frame"] =
        Counter(static_cast<double>(g_allocatedBytes.load(std::memory_order_relaxed) - bytesBefore),
                Counter::kAvgIterations);
    if (g_sqliteCounted)
        state.counters["sqlite allocs/frame"] =
            Counter(static_cast<double>(g_sqliteAllocations.load(std::memory_order_relaxed) - sqliteBefore),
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
