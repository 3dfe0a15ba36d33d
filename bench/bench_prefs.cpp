// The preference store's frame cost: a frame that writes 1,000 keys and commits them, a frame as
// the late game writes (a few keys, each several times: the coin text and the counters of the
// floors), a headless run's commit of such frames, a frame with no write, on the file store (WAL,
// synchronous NORMAL) and on the in-memory store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferenceStore;

constexpr int kWritesPerFrame = 1000;

// A store in a fresh temp folder (removed afterwards), or in memory.
class BenchStore {
public:
    explicit BenchStore(bool file) {
        if (file) {
            dir_ = fs::temp_directory_path() /
                   ("forgeworks-bench-prefs-" + std::to_string(getpid()) + "-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
            store_ = PreferenceStore::OpenFile(dir_);
        } else {
            store_ = PreferenceStore::OpenMemory();
        }
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    PreferenceStore* get() const { return store_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<PreferenceStore> store_;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kWritesPerFrame; ++i) keys.push_back("Floor" + std::to_string(i % 5) + "_key" + std::to_string(i));
    return keys;
}

void WriteFrame(benchmark::State& state, bool file) {
    BenchStore bench(file);
    PreferenceStore* store = bench.get();
    if (!store) return state.SkipWithError("the store could not be opened");
    const auto keys = Keys();
    int32_t value = 0;
    for (auto _ : state) {
        ++value;  // a new value every frame, so every write is a real one
        for (const std::string& key : keys) store->SetInt(key, value);
        store->Commit();
    }
    state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Five keys written four times each, as the floors and the coin counter do within one frame.
// With `interval`, the store is set up as a headless run sets it (holding its file alone) and each
// iteration is one of that run's commits.
void GameFrame(benchmark::State& state, bool file, float interval = 0) {
    BenchStore bench(file);
    PreferenceStore* store = bench.get();
    if (!store) return state.SkipWithError("the store could not be opened");
    store->SetCommitInterval(interval);
    const std::string counters[] = {"Floor(Clone)_Sword_GetNum", "Floor(Clone)_Axe_GetNum", "MeltingNum",
                                    "TakeCoinSword"};
    double coin = 987654321;
    int32_t value = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 4; ++pass) {
            ++value;
            coin += 12.5;
            for (const std::string& key : counters) store->SetInt(key, value);
            store->SetString("Coin", std::to_string(coin));
        }
        store->Commit();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void IdleFrame(benchmark::State& state, bool file) {
    BenchStore bench(file);
    PreferenceStore* store = bench.get();
    if (!store) return state.SkipWithError("the store could not be opened");
    const auto keys = Keys();
    for (const std::string& key : keys) store->SetInt(key, 1);
    store->Commit();
    for (auto _ : state) {
        store->Commit();
        benchmark::DoNotOptimize(store->PendingWrites());
    }
}

void BM_File_1000WritesFrame(benchmark::State& state) { WriteFrame(state, true); }
void BM_File_GameFrame(benchmark::State& state) { GameFrame(state, true); }
void BM_File_HeadlessCommit(benchmark::State& state) { GameFrame(state, true, 1.0f); }
void BM_Memory_GameFrame(benchmark::State& state) { GameFrame(state, false); }
void BM_File_NoWriteFrame(benchmark::State& state) { IdleFrame(state, true); }
void BM_Memory_1000WritesFrame(benchmark::State& state) { WriteFrame(state, false); }
void BM_Memory_NoWriteFrame(benchmark::State& state) { IdleFrame(state, false); }

}  // namespace

BENCHMARK(BM_File_1000WritesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_File_GameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_File_HeadlessCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_File_NoWriteFrame);
BENCHMARK(BM_Memory_1000WritesFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memory_GameFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memory_NoWriteFrame);
