#include "engine/World.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/analytics/Analytics.h"
#include "engine/physics/Physics.h"
#include "engine/store/PreferenceStore.h"

namespace engine {
namespace {
// Never destroyed by the runtime: a singleton first made while the process exits still registers
// its hook safely.
std::vector<std::function<void()>>& Hooks() {
    static auto* hooks = new std::vector<std::function<void()>>;
    return *hooks;
}
}  // namespace

void AtWorldReset(std::function<void()> hook) { Hooks().push_back(std::move(hook)); }

void EndWorld() {
    // Routines and tweens first: their frames and callbacks point into objects and singletons.
    Routines::Clear();
    Tween::Clear();
    Scene::ResetCurrent();
    Physics::Reset();
    std::vector<std::function<void()>> hooks;
    hooks.swap(Hooks());
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

void ResetWorld() {
    EndWorld();
    Engine::SetRenderer(nullptr);
    Input::Reset();
    Time::Reset();
    Random::Reset();
    Resources::Clear();
    Analytics::Reset();
    PreferenceStore::Use(PreferenceStore::OpenMemory());
    Log::Clear();
}

}  // namespace engine
