/*
 * Runs one frame as a fixed sequence of subsystem steps, then draws if a renderer is set.
 * Interface events are handled between input and physics.
 */
#include "engine/Engine.h"

#include "engine/Input.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/physics/Physics.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/EventSystem.h"

namespace engine {
namespace {
FrameRenderer* g_renderer = nullptr;
}

void Engine::Step(float dt) {
    Time::Advance(dt);
    Input::BeginFrame();
    EventSystem::Step();
    Scene& scene = Scene::Current();
    Physics::Step();
    scene.UpdateBehaviours();
    Routines::Step();
    Tween::Step();
    // Comes after the steps that may destroy objects and before drawing, so the renderer does not
    // meet them.
    scene.FlushDestroyed();
    PreferenceStore::Current().EndFrame(Time::unscaledDeltaTime());
    if (g_renderer) g_renderer->DrawFrame();
}

void Engine::SetRenderer(FrameRenderer* renderer) { g_renderer = renderer; }
FrameRenderer* Engine::renderer() { return g_renderer; }

}  // namespace engine
