#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Engine;

enum class KeyCode {
    None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Escape, Space, Return, Up, Down, Left, Right,
};
// "A", "escape", "Space" … (ignoring case); None when unknown.
KeyCode KeyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// Input state of the current frame. Screen coordinates are pixels with the origin at the bottom
// left, y up. Platform code (the window, the headless driver) queues raw events; the engine turns
// them into this frame's state at frame step 2.
class Input {
public:
    enum class PointerAction { Down, Move, Up };

    static void QueuePointer(PointerAction action, Vec2 position);
    static void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);
    static void QueueKey(KeyCode key, bool down);
    static void QueueScroll(float delta);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    // The primary pointer (left mouse button or first finger) is button 0.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vec2 mousePosition();
    static float mouseScrollDelta();

    static int touchCount();
    static Touch GetTouch(int index);

    static Vec2 screenSize();
    static void SetScreenSize(Vec2 size);

private:
    friend class Engine;
    friend void ResetWorld();
    // Frame step 2: the queued events become this frame's state.
    static void BeginFrame();
    // Forgets every event and all state; the screen size stays.
    static void Reset();
};

}  // namespace engine
