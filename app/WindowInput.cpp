/*
 * Translates SDL events into queued pointer, touch, scroll and key input, in the coordinates of
 * the game's screen. SetOutput fixes the geometry that the conversions read, so it has to follow a
 * resize before later events are handled. Handle then tracks who is pressing: primary_ holds the
 * one mouse or finger that drives the pointer from its press to its release, while each pressed
 * mouse or finger keeps its own touch number.
 */
#include "app/WindowInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Input.h"

void WindowInput::SetOutput(engine::Vec2 outputPixels, engine::Vec2 pixelsPerWindowUnit) {
    // A zero or negative size leaves the previous output and scale in place, which also keeps the
    // divisions in ToWindow defined.
    if (outputPixels.x > 0 && outputPixels.y > 0 && pixelsPerWindowUnit.x > 0 && pixelsPerWindowUnit.y > 0) {
        out_ = outputPixels;
        scale_ = pixelsPerWindowUnit;
    }
    area_ = {0, 0, out_.x, out_.y};
    const float tallest = out_.x * kReferenceHeight / kReferenceWidth;
    // A 1080 × 2400 output gives tallest = 1920, so the band is 1920 high and starts at y = 240.
    // The half pixel of slack keeps a rounded height from causing a band.
    if (out_.y > tallest + 0.5f) {
        area_.height = std::round(tallest);
        area_.y = std::floor((out_.y - area_.height) / 2);
    }
    const engine::Vec2 screen{area_.width, area_.height};
    if (engine::Input::screenSize() != screen) engine::Input::SetScreenSize(screen);
}

// Output pixels (y down) to the game's screen pixels (y up, origin at the area's bottom left).
engine::Vec2 WindowInput::FromOutput(float x, float y) const {
    // Nothing is clamped: with that band, output y 240 maps to 1920 and y 2160 to 0, while points
    // in the bars fall above 1920 or below 0.
    return {x - area_.x, area_.height - (y - area_.y)};
}

engine::Vec2 WindowInput::FromWindow(float x, float y) const { return FromOutput(x * scale_.x, y * scale_.y); }

engine::Vec2 WindowInput::ToWindow(engine::Vec2 p) const {
    // Exact inverse of FromWindow; both must change together.
    return {(p.x + area_.x) / scale_.x, (area_.y + area_.height - p.y) / scale_.y};
}

// The lowest finger number not in use: the first finger down is finger 0, as on a phone.
int WindowInput::FreeFingerId() const {
    // An idle mouse holds -1, which no candidate matches. If the mouse has 0 and a finger 1,
    // releasing the mouse makes 0 the next number given.
    for (int id = 0;; ++id) {
        bool used = id == mouseFinger_;
        for (const auto& [f, n] : fingers_) used = used || n == id;
        if (!used) return id;
    }
}

bool WindowInput::Handle(const SDL_Event& e) {
    using engine::Input;
    using engine::TouchPhase;
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            const SDL_Keycode k = e.key.keysym.sym;
            if (k == SDLK_ESCAPE && e.type == SDL_KEYDOWN) return false;
            if (dev_ && (k == SDLK_a || k == SDLK_b))
                Input::QueueKey(k == SDLK_a ? engine::KeyCode::A : engine::KeyCode::B, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A touch screen also reports each finger as a mouse; the finger events serve.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const engine::Vec2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Drops a repeated press, or a release whose press was never seen, which would
            // otherwise end touch -1.
            if (down == mouseHeld_) break;
            mouseHeld_ = down;
            if (down) {
                mouseFinger_ = FreeFingerId();
                if (primary_ == kNone) primary_ = kMouse;
            }
            if (primary_ == kMouse) {
                Input::QueuePointer(down ? Input::PointerAction::Down : Input::PointerAction::Up, p);
                if (!down) primary_ = kNone;
            }
            // The mouse is also a finger, so touch-driven code works with it.
            Input::QueueTouch(mouseFinger_, down ? TouchPhase::Began : TouchPhase::Ended, p);
            if (!down) mouseFinger_ = -1;
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            const engine::Vec2 p = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // With no button held the pointer still follows the mouse, but not while a finger
            // drives it.
            if (primary_ == kMouse || primary_ == kNone) Input::QueuePointer(Input::PointerAction::Move, p);
            if (mouseHeld_ && mouseFinger_ >= 0) Input::QueueTouch(mouseFinger_, TouchPhase::Moved, p);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            Input::QueueScroll(notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // With mouse-to-touch on, the mouse also arrives as a finger; the mouse events serve.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives finger positions as fractions of the window, so they scale by the output
            // size and not by scale_: 0.5 across 1080 pixels is 540.
            const engine::Vec2 p = FromOutput(e.tfinger.x * out_.x, e.tfinger.y * out_.y);
            const int64_t f = e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN) {
                if (fingers_.count(f)) break;
                const int id = FreeFingerId();
                fingers_[f] = id;
                Input::QueueTouch(id, TouchPhase::Began, p);
                if (primary_ == kNone) {
                    primary_ = f;
                    Input::QueuePointer(Input::PointerAction::Down, p);
                }
                break;
            }
            auto it = fingers_.find(f);
            // Motion or release of a finger with no recorded press is ignored.
            if (it == fingers_.end()) break;
            const bool up = e.type == SDL_FINGERUP;
            Input::QueueTouch(it->second, up ? TouchPhase::Ended : TouchPhase::Moved, p);
            if (primary_ == f) {
                Input::QueuePointer(up ? Input::PointerAction::Up : Input::PointerAction::Move, p);
                // Fingers still down don't inherit the pointer; the next new press takes it.
                if (up) primary_ = kNone;
            }
            // Erased last, since the touch above reads its number through the iterator.
            if (up) fingers_.erase(it);
            break;
        }
        default:
            break;
    }
    return true;
}
