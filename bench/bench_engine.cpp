// Frame cost of the engine itself: an empty frame, and one with a few hundred idle behaviours.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"

namespace {

struct Idle : engine::Behaviour {
    int n = 0;
    void Update() override { ++n; }
};

void BM_EmptyFrame(benchmark::State& state) {
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    for (auto _ : state) engine::Engine::Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithBehaviours(benchmark::State& state) {
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    auto& scene = engine::Scene::Current();
    for (int i = 0; i < state.range(0); ++i) scene.CreateObject("o")->AddComponent<Idle>();
    for (auto _ : state) engine::Engine::Step(1.0f / 60.0f);
}
BENCHMARK(BM_FrameWithBehaviours)->Arg(100)->Arg(1000);

}  // namespace
