#pragma once
#include <functional>

#include "engine/Engine.h"
#include "engine/World.h"

namespace test {

constexpr float kFrame = 1.0f / 60.0f;

// Steps the real engine with a fixed step.
inline void StepFrames(int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) engine::Engine::Step(dt);
}

// Steps until `done` holds or `maxFrames` frames have run; returns whether it held.
inline bool StepUntil(const std::function<bool()>& done, int maxFrames, float dt = kFrame) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        engine::Engine::Step(dt);
    }
    return done();
}

inline void StepSeconds(float seconds, float dt = kFrame) {
    StepFrames(static_cast<int>(seconds / dt + 0.5f), dt);
}

}  // namespace test
