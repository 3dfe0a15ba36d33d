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
class Engine {
public:
    static void Step(float dt);
    static void SetRenderer(FrameRenderer* renderer);
    static FrameRenderer* renderer();
};

}  // namespace engine
