// The software renderer's frame time for the real game late on: every floor, shaft and building at
// its top level, a minute of production running, drawn at the phone size and at the reference size;
// and what screenshots cost against it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"
#include "bench/LateGame.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/store/PreferenceStore.h"

namespace {

// Booted once and run for a minute of game time, so every pool and flight record exists.
bool BootLateGame() { return bench::BootLateGameOnFile("bench-render", 60); }

void BM_SoftwareFrame(benchmark::State& state) {
    if (!BootLateGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    engine::Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    engine::render::OffscreenTarget target(w, h);
    if (!target.ok()) {
        state.SkipWithError(target.error().c_str());
        return;
    }
    target.Draw();  // sprites and glyph runs are made once, as in the window
    for (auto _ : state) {
        // The game keeps moving between frames, as it does when played.
        state.PauseTiming();
        Game::Step(1.0f / 60.0f);
        state.ResumeTiming();
        target.Draw();
    }
    const auto& s = target.renderer().stats();
    state.counters["triangles"] = s.triangles;
    state.counters["images"] = s.images;
    state.counters["texts"] = s.texts;
    // Scene pixels filled (overdraw included): the software renderer's cost is mostly this.
    state.counters["scene_px"] = static_cast<double>(s.opaquePixels + s.blendedPixels);
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
}
BENCHMARK(BM_SoftwareFrame)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// Later screenshots of a process, as the headless `screenshot` command takes them: the sprites
// and texts drawn for the first are drawn again from what was kept. Held against one warm draw of
// BM_SoftwareFrame at the same size.
void BM_Screenshot(benchmark::State& state) {
    if (!BootLateGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    engine::Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    const auto file = std::filesystem::temp_directory_path() / ("forgeworks-bench-screenshot-" + std::to_string(getpid()) + ".png");
    std::string error;
    engine::render::SaveScreenshot(file, error);  // the first, which draws everything
    for (auto _ : state) {
        state.PauseTiming();
        Game::Step(1.0f / 60.0f);
        state.ResumeTiming();
        if (!engine::render::SaveScreenshot(file, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove(file);
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " later");
}
BENCHMARK(BM_Screenshot)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

// The program once, as a process: its wall time in seconds, or a negative number when it could
// not be started or failed. Its output goes nowhere.
double RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = FORGEWORKS_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&io, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &io, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&io);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// What --screenshot adds to a run of the program, which is the first screenshot of its process:
// the late save played for a minute, with `--screenshot FILE --after 60` and without it (a script
// of `run 60`), as whole processes started in turn from copies of one save. The figure is the
// median of the pairs' differences (the machine's other work moves single runs by milliseconds).
// Held against one warm draw of BM_SoftwareFrame at the same size.
void BM_ScreenshotRun(benchmark::State& state) {
    constexpr int kPairs = 21;
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    const auto dir = std::filesystem::temp_directory_path() / ("forgeworks-bench-screenshot-run-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto save = dir / "save", run = dir / "run", script = dir / "run60", picture = dir / "shot.png";
    if (auto store = engine::PreferenceStore::OpenFile(save)) bench::WriteLateGameSave(*store);
    std::ofstream(script) << "run 60\n";
    auto once = [&](bool screenshot) {
        std::filesystem::remove_all(run);
        std::filesystem::copy(save, run, std::filesystem::copy_options::recursive);
        std::vector<std::string> args = {"--save", run.string(), "--screen", size};
        if (screenshot) args.insert(args.end(), {"--screenshot", picture.string(), "--after", "60"});
        else args.insert(args.end(), {"--headless", "--script", script.string()});
        return RunProgram(args);
    };
    std::vector<double> with, without, added;
    for (auto _ : state) {
        once(true);  // the system's caches warm, as for every run after the first
        for (int i = 0; i < kPairs; ++i) {
            const bool shotFirst = i % 2 == 0;
            const double a = once(shotFirst), b = once(!shotFirst);
            if (a < 0 || b < 0) {
                state.SkipWithError("the program failed");
                break;
            }
            const double shot = shotFirst ? a : b, plain = shotFirst ? b : a;
            with.push_back(shot);
            without.push_back(plain);
            added.push_back(shot - plain);
        }
        state.SetIterationTime(std::max(Median(added), 0.0));
    }
    std::filesystem::remove_all(dir);
    state.counters["run ms"] = Median(without) * 1e3;
    state.counters["with --screenshot ms"] = Median(with) * 1e3;
    state.SetLabel(size + " first of a process");
}
BENCHMARK(BM_ScreenshotRun)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
