/*
 * Moves the scaled and unscaled clocks forward together, one step per frame.
 */
#include "engine/Time.h"

namespace engine {

void Time::Advance(float dt) {
    // A negative step moves neither clock but still counts as a frame.
    if (dt < 0) dt = 0;
    unscaledDeltaTime_ = dt;
    deltaTime_ = dt * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += dt;
    ++frameCount_;
}

void Time::Reset() {
    deltaTime_ = unscaledDeltaTime_ = 0;
    time_ = unscaledTime_ = 0;
    frameCount_ = 0;
    timeScale_ = 1;
}

}  // namespace engine
