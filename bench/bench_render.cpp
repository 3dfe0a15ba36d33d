// The software renderer's frame time for the real game late on: every floor, shaft and building at
// its top level, a minute of production running, drawn at the phone size and at the reference size.
#include <benchmark/benchmark.h>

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

}  // namespace
