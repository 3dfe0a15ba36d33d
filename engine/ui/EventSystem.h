#pragma once
#include "engine/Math.h"

namespace engine {

class Button;
class Component;
class Engine;
class GameObject;
class Graphic;

// The interface's pointer pass. Each frame, right after input (frame step 2), it follows the
// primary pointer (the left mouse button, or the first finger to touch when no other finger is
// down) and, where it goes down or up, finds the topmost raycast-target graphic under it and
// presses buttons: a button is clicked when the pointer
// goes down and comes up on that same button. Where no interface element is under the pointer, a
// button in the scene (on or above the first collider the main camera's ray hits) is pressed the
// same way; that does not count as the pointer being over the interface.
//
// Topmost means last drawn: canvases by layer, order and creation; within a canvas later siblings
// above earlier ones and children above their parent. Inactive objects, disabled graphics, and
// everything inside a canvas group that does not block raycasts are passed over.
class EventSystem {
public:
    // Whether an interface element is under the pointer: looked for on the first ask after this
    // frame's pass (or after a click in it), then kept until the next pass.
    static bool IsPointerOverGameObject();
    // The object of that element, or nullptr.
    static GameObject* PointerTarget();
    // Whether the last press (held now, or released this frame) went down on an interface element
    // or on a button in the scene, as it was when it went down: a click handled in the same frame
    // may already have hidden what was pressed.
    static bool PressBeganOverInterface();
    // Where the primary pointer is, in screen pixels.
    static Vec2 PointerPosition();

    // The topmost raycast-target graphic at a screen point right now, or nullptr.
    static Graphic* Raycast(Vec2 screenPoint);
    // The button a press on `hit` presses: the first enabled button on it or above it.
    static Button* ButtonOf(const GameObject* hit);
    // Screen pixel centre of an object's rectangle (its origin when it has none), letterboxed for
    // the current screen size: where a tap lands on it.
    static Vec2 ScreenPointOf(const GameObject& object);

    // Called by widgets as they are freed.
    static void Forget(const Component* widget);

private:
    friend class Engine;
    // Frame step 2, after Input::BeginFrame.
    static void Step();
};

}  // namespace engine
