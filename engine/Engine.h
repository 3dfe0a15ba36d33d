#pragma once

namespace engine {

// Something that draws the finished frame (frame step 8).
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void DrawFrame() = 0;
};

// The frame loop. Every frame runs, in this order:
//   1 time, 2 input, 3 physics and trigger callbacks, 4 behaviour updates, 5 routines,
//   6 tweens, 7 destroyed objects removed and the preference store committed, 8 drawing.
// The steps themselves are private to it; the program and the tests advance the game only here.
class Engine {
public:
    // One frame of `dt` seconds.
    static void Step(float dt);
    // What draws each frame (not owned), or nullptr for none.
    static void SetRenderer(FrameRenderer* renderer);
    static FrameRenderer* renderer();
};

}  // namespace engine
