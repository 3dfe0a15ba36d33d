// The software renderer's frame time for the real game late on: every floor, shaft and building at
// its top level, a minute of production running, drawn at the phone size and at the reference size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "bench/LateGame.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/store/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

// The game, booted once for all benchmarks and run for a minute of game time.
bool BootLateGame() {
    static bool booted = false, ok = false;
    if (booted) return ok;
    booted = true;
    engine::Log::SetEcho(false);
    const fs::path dir = fs::temp_directory_path() / "forgeworks-bench-render";
    fs::remove_all(dir);
    if (auto store = engine::PreferenceStore::OpenFile(dir)) bench::WriteLateGameSave(*store);
    Options options;
    options.saveDir = dir;
    options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
    std::string error;
    ok = Game::Boot(options, error);
    if (!ok) {
        std::cerr << "bench_render: the game did not start: " << error << '\n';
        return false;
    }
    for (int i = 0; i < 60 * 60; ++i) Game::Step(1.0f / 60.0f);
    return true;
}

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

}  // namespace
