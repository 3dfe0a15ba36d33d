#pragma once
#include <cstdint>
#include <map>

#include "engine/Math.h"

union SDL_Event;

// Turns the window's SDL events into the engine's input: the left mouse button is the primary
// pointer and a finger, real fingers are touches (the first one down also drives the pointer),
// the wheel zooms the main camera, Escape asks to quit, and A and B are passed on only as
// development keys. Of the two events SDL sends for one click or one touch, one is taken.
class WindowInput {
public:
    // Wheel zoom per notch, in orthographic size, and the zoom bounds of the camera controller.
    static constexpr float kZoomPerNotch = 0.6f;
    static constexpr float kZoomMin = 6, kZoomMax = 12;

    explicit WindowInput(bool devKeys) : dev_(devKeys) {}

    // The output's size in pixels and the output pixels per window coordinate (2 on a
    // high-density screen); the engine's screen size follows it.
    void SetOutput(engine::Vec2 outputPixels, engine::Vec2 pixelsPerWindowUnit);
    // False when the player asked to quit (Escape, closing the window).
    bool Handle(const SDL_Event& e);
    // Zooms the main camera by wheel notches (positive: closer), never past the bounds; a camera
    // already outside them may only come back.
    static void WheelZoom(float notches);

private:
    engine::Vec2 FromWindow(float x, float y) const;
    int FreeFingerId() const;

    bool dev_;
    engine::Vec2 out_{540, 960}, scale_{1, 1};
    bool mouseHeld_ = false;
    int mouseFinger_ = -1;
    std::map<int64_t, int> fingers_;  // SDL finger → engine finger number
    static constexpr int64_t kNone = -1, kMouse = -2;
    int64_t primary_ = kNone;         // what drives the primary pointer
};
