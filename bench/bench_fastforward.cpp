// How fast the headless driver simulates: `run 3600` on the late-game save, as
// `forgeworks --headless --fps N` runs it (a save on disk, a commit per game second), at 60 frames a
// second and at coarser steps. Reports game seconds per wall second, and what the hour earned,
// so the coarse step's result can be held against the one at 60 frames a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "app/StateJson.h"
#include "bench/LateGame.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"

namespace {

constexpr double kCoinsInTheSave = 987654321;

// A fresh late-game save on disk and the game booted on it, as the program does at start.
bool BootOnFreshSave(const Options& options, std::string& error) {
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    std::filesystem::remove_all(options.saveDir);
    if (auto store = engine::PreferenceStore::OpenFile(options.saveDir)) bench::WriteLateGameSave(*store);
    return Game::Boot(options, error);
}

void BM_HeadlessRunAnHour(benchmark::State& state) {
    Options options;
    options.headless = true;  // as the program runs it: a commit per game second
    options.fps = static_cast<int>(state.range(0));
    options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
    options.saveDir = std::filesystem::temp_directory_path() /
                      ("forgeworks-bench-fastforward-" + std::to_string(getpid()));  // programs may run side by side
    HeadlessDriver driver(options);
    double earned = 0, weapons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        if (!BootOnFreshSave(options, error)) {
            state.SkipWithError(("the game did not start: " + error).c_str());
            break;
        }
        std::ostringstream out;
        state.ResumeTiming();
        if (!driver.Execute("run 3600", out, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        const nlohmann::json s = BuildStateJson();
        // Paid, on the carriage or in a box: every weapon that reached the end of its belt. Whether
        // the hour's last trip has paid out yet is a matter of the carriage's phase, not of the
        // step, and one trip of the top floors is about 1 % of the hour's coins.
        double pending = s["carriage"]["curCoin"].get<double>();
        for (const auto& floor : s["floors"]) pending += floor["curCoin"].get<double>();
        earned = s["coin"].get<double>() - kCoinsInTheSave + pending;
        weapons = earned / 434;  // every floor of the save is at level 20: 434 a weapon
        Game::Shutdown();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(options.saveDir);
    using benchmark::Counter;
    state.counters["game s/wall s"] = Counter(3600, Counter::kIsIterationInvariantRate);
    state.counters["coins"] = earned;
    state.counters["weapons"] = weapons;
    state.SetLabel("--fps " + std::to_string(options.fps));
}
// Wall time: the figure is how long a player or a bot waits.
BENCHMARK(BM_HeadlessRunAnHour)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The coarse steps' hours are short enough to run several times: the median stands, so that one
// run slowed by the rest of the machine does not decide the figure.
BENCHMARK(BM_HeadlessRunAnHour)
    ->Arg(10)
    ->Arg(5)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
