#pragma once
#include <functional>

namespace engine {

// Process-wide state that tests wipe between cases. Owners of such state (singletons, stores,
// the scene) register a reset hook when they are created.
void AtWorldReset(std::function<void()> hook);

// Ends the world without starting a new one: releases every routine and tween, tears the scene
// down, forgets the physics world and runs the reset hooks (destroying every singleton, newest
// first). A program calls it before it leaves main, while everything the hooks touch still
// exists, so nothing it left waiting outlives it unreleased. The engine's own state survives the
// process's exit in any case, so objects torn down late never touch freed engine memory.
void EndWorld();

// EndWorld, then clears input, time, resources, analytics and the log, and installs a fresh
// in-memory preference store. Test-only.
void ResetWorld();

}  // namespace engine
