#pragma once
#include <cstdint>
#include <map>

#include "engine/Math.h"

union SDL_Event;

// Turns the window's SDL events into the engine's input: the left mouse button is the primary
// pointer and a finger, real fingers are touches (the first one down also drives the pointer),
// the wheel's notches are passed on (the camera controller zooms with them), Escape asks to quit,
// and A and B are passed on only as development keys. Of the two events SDL sends for one click or
// one touch, one is taken.
class WindowInput {
public:
    // The interface's portrait reference.
    static constexpr float kReferenceWidth = 1080, kReferenceHeight = 1920;

    explicit WindowInput(bool devKeys) : dev_(devKeys) {}

    // The output's size in pixels and the output pixels per window coordinate (2 on a
    // high-density screen). The game's screen is the output, except that a window taller than the
    // 1080 × 1920 portrait gets a centred band of that shape: the interface and its camera only
    // agree up to that shape, so beyond it taps on the board would miss. The engine's screen size
    // follows the game's screen.
    void SetOutput(engine::Vec2 outputPixels, engine::Vec2 pixelsPerWindowUnit);
    // Where the game's screen lies in the output: left, top (output pixels, y down), width, height.
    struct Area {
        float x = 0, y = 0, width = 540, height = 960;
    };
    const Area& gameArea() const { return area_; }
    // A point of the game's screen (pixels, y up) in window coordinates (y down): where a pointer
    // must land to hit it.
    engine::Vec2 ToWindow(engine::Vec2 screenPoint) const;
    // False when the player asked to quit (Escape, closing the window).
    bool Handle(const SDL_Event& e);

private:
    engine::Vec2 FromWindow(float x, float y) const;
    engine::Vec2 FromOutput(float x, float y) const;
    int FreeFingerId() const;

    bool dev_;
    engine::Vec2 out_{540, 960}, scale_{1, 1};
    Area area_;
    bool mouseHeld_ = false;
    int mouseFinger_ = -1;
    std::map<int64_t, int> fingers_;  // SDL finger → engine finger number
    static constexpr int64_t kNone = -1, kMouse = -2;
    int64_t primary_ = kNone;         // what drives the primary pointer
};
