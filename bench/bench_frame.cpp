// Frame step of a busy scene: weapons riding belts through sensors, and a merge board of falling
// items. The parts can be measured on their own to see where a frame goes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

struct Scale {
    int followers, triggers, bodies;
    bool churn = true;  // items taken from the board and dropped again
};

// Five belts side by side, each a bending path with its share of riders and sensors.
void BuildBelts(const Scale& s, int& entries) {
    Scene& scene = Scene::Current();
    const int belts = 5;
    for (int b = 0; b < belts; ++b) {
        float x = -5.0f * b;
        auto* path = scene.CreateObject("Belt" + std::to_string(b))->AddComponent<SplinePath>();
        path->SetPoints({{x, 0, 0}, {x, 0, 10}, {x + 2, 0, 14}, {x + 2, 0, 24}});
        const float length = path->CalculateLength();
        for (int i = 0; i < s.followers / belts; ++i) {
            GameObject* o = scene.CreateObject("Weapon");
            o->AddComponent<SphereCollider>()->SetRadius(0.2f);
            auto* f = o->AddComponent<SplineFollower>();
            f->SetSpline(path);
            f->SetFollowSpeed(2);
            f->SetPercent(static_cast<double>(i) / (s.followers / belts));
            f->onEndReached = [](SplineFollower& who) { who.SetPercent(0); };
        }
        for (int i = 0; i < s.triggers / belts; ++i) {
            double at = (i + 0.5) / (s.triggers / belts);
            GameObject* o = scene.CreateObject("Sensor");
            o->transform()->SetPosition(path->Evaluate(at));
            auto* c = o->AddComponent<BoxCollider>();
            c->SetSize({1, 1, length / (s.triggers / belts) * 0.3f});
            c->SetIsTrigger(true);
            o->AddComponent<TriggerProxy>()->onTriggerEnter = [&entries](Collider&, Collider&) { ++entries; };
        }
    }
}

// A board of ten columns; one item at a time is taken from the bottom of a column and dropped
// back on top, so some of the board is always falling and waking its neighbours.
struct Board {
    std::vector<Rigidbody*> items;
    std::size_t next = 0;

    void Build(int count) {
        Scene& scene = Scene::Current();
        auto wall = [&](Vec3 pos, Vec3 size) {
            GameObject* o = scene.CreateObject("Wall");
            o->transform()->SetPosition(pos);
            o->AddComponent<BoxCollider>()->SetSize(size);
        };
        wall({50, -0.5f, 0}, {12, 1, 2});
        wall({44.5f, 10, 0}, {1, 20, 2});
        wall({55.5f, 10, 0}, {1, 20, 2});
        for (int i = 0; i < count; ++i) {
            GameObject* o = scene.CreateObject("Item");
            o->transform()->SetPosition({45.5f + i % 10, 0.5f + 1.2f * static_cast<float>(i / 10), 0});
            o->AddComponent<BoxCollider>()->SetSize({0.98f, 1, 1});
            items.push_back(o->AddComponent<Rigidbody>());
        }
    }
    void Churn() {
        if (items.empty()) return;
        Rigidbody* b = items[next++ % items.size()];
        Vec3 p = b->transform()->position();
        b->gameObject()->SetActive(false);
        b->transform()->SetPosition({p.x, 15, 0});
        b->gameObject()->SetActive(true);
    }
};

void Run(benchmark::State& state, const Scale& s) {
    ResetWorld();
    Log::SetEcho(false);
    int entries = 0;
    BuildBelts(s, entries);
    Board board;
    board.Build(s.bodies);
    for (int i = 0; i < 240; ++i) Engine::Step(kFrame);  // the board settles, the belts fill
    entries = 0;
    int frame = 0;
    for (auto _ : state) {
        if (s.churn && ++frame % 6 == 0) board.Churn();
        Engine::Step(kFrame);
    }
    state.counters["entries/frame"] = benchmark::Counter(entries, benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = static_cast<double>(Physics::colliderCount());
    ResetWorld();
}

void BM_BusyFrame(benchmark::State& state) { Run(state, {500, 200, 100}); }
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

void BM_FollowersAndTriggers(benchmark::State& state) { Run(state, {500, 200, 0}); }
BENCHMARK(BM_FollowersAndTriggers)->Unit(benchmark::kMicrosecond);

void BM_BoardOnly(benchmark::State& state) { Run(state, {0, 0, 100}); }
BENCHMARK(BM_BoardOnly)->Unit(benchmark::kMicrosecond);

// Nothing moves: the sensors stand, the board lies asleep. What physics costs when it has nothing
// to do.
void BM_StillFrame(benchmark::State& state) { Run(state, {0, 200, 100, false}); }
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
