#pragma once
#include <cstdint>

namespace engine {

class Engine;

// Frame time. `time` is scaled game time since start; the realtime clock is the sum of unscaled steps.
class Time {
public:
    static float deltaTime() { return deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static double time() { return time_; }
    static double unscaledTime() { return unscaledTime_; }
    static uint64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

private:
    friend class Engine;
    friend void ResetWorld();
    // Frame step 1: deltaTime = dt × timeScale, unscaledDeltaTime = dt, the clocks and the frame count.
    static void Advance(float dt);
    // Back to frame 0 at time 0, time scale 1.
    static void Reset();

    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline uint64_t frameCount_ = 0;
    static inline float timeScale_ = 1;
};

}  // namespace engine
