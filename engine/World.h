#pragma once
#include <functional>

namespace engine {

// Process-wide state that tests wipe between cases. Owners of such state (singletons, stores,
// the scene) register a reset hook when they are created.
void AtWorldReset(std::function<void()> hook);

// Destroys every singleton (newest first), the scene, routines and tweens, clears input and time,
// and installs a fresh in-memory preference store. Test-only.
void ResetWorld();

}  // namespace engine
