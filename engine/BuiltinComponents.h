#pragma once

namespace engine {

// Registers the engine's own template components (colliders, bodies, trigger proxies, cameras,
// spline paths and followers, animators, particle effects, meshes). Safe to call more than once.
void RegisterBuiltinComponents();

}  // namespace engine
