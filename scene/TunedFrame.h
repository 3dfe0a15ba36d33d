#pragma once
// The game's timings were set at 60 frames per second. What it does once a frame by design is a
// rate of 60 a second of game time, and a pause counted in frames lasts that many sixtieths of a
// second, so a longer step (a fast-forwarded headless run) keeps the pace of 60 frames a second.
#include <cmath>

inline constexpr float kTunedFrame = 1.0f / 60.0f;

// Steps of at most a 60th of a second that make up a frame of `dt` seconds: one at 60 frames a
// second or more, six at 10. The tolerance keeps 60 frames a second at one, whatever the rounding.
inline int TunedSteps(float dt) {
    const float steps = std::ceil(dt / kTunedFrame - 1e-3f);
    return steps > 1 ? static_cast<int>(steps) : 1;
}
