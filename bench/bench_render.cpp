// The software renderer's frame time for the real game late on: every floor, shaft and building at
// its top level, a minute of production running, drawn at the phone size and at the reference size.
#include <benchmark/benchmark.h>

#include <filesystem>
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

// A screenshot as the program takes one (draw, then PNG to a file). The first of a process draws
// every sprite and text anew, as --screenshot does; later ones (the headless `screenshot`
// command) reuse them. Held against one warm draw of BM_SoftwareFrame at the same size.
void BM_Screenshot(benchmark::State& state) {
    if (!BootLateGame()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool first = state.range(2) == 1;
    engine::Input::SetScreenSize({static_cast<float>(w), static_cast<float>(h)});
    const auto file = std::filesystem::temp_directory_path() / "forgeworks-bench-screenshot.png";
    std::string error;
    if (!first) engine::render::SaveScreenshot(file, error);  // the one that draws everything
    for (auto _ : state) {
        state.PauseTiming();
        Game::Step(1.0f / 60.0f);
        std::unique_ptr<engine::render::OffscreenTarget> target;
        state.ResumeTiming();
        bool ok = true;
        if (first) {
            target = std::make_unique<engine::render::OffscreenTarget>(w, h);
            target->Draw();
            ok = target->SavePng(file, error);
        } else {
            ok = engine::render::SaveScreenshot(file, error);
        }
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove(file);
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + (first ? " first of a process" : " later"));
}
BENCHMARK(BM_Screenshot)
    ->Args({540, 960, 1})
    ->Args({540, 960, 0})
    ->Args({1080, 1920, 1})
    ->Args({1080, 1920, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
