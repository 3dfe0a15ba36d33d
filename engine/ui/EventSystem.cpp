#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Letterbox.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct State {
    enum class Source { None, Mouse, Touch };
    Graphic* target = nullptr;
    // The hover target is looked for only when asked: a pass over every canvas is most of a
    // frame's cost in a big scene, and nothing asks in most frames.
    bool targetStale = true;
    Button* pressed = nullptr;  // the button under the press (may be none)
    bool pressing = false;
    // The last press went down on an interface element or a button in the scene.
    bool pressOverInterface = false;
    Source source = Source::None;
    int finger = 0;
    Vec2 pointer;
    std::vector<int> fingers, lastFingers;  // reused every frame
};

State* g_state = nullptr;

State& S() {
    if (!g_state) {
        g_state = new State;
        g_state->fingers.reserve(10);
        g_state->lastFingers.reserve(10);
        AtWorldReset([] {
            delete g_state;
            g_state = nullptr;
        });
    }
    return *g_state;
}

Graphic* HitIn(const Transform* t, Vec2 canvasPoint) {
    const GameObject* o = t->gameObject();
    if (o->destroyed() || !o->activeSelf()) return nullptr;
    if (const auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts()) return nullptr;
    const auto& kids = t->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Graphic* hit = HitIn(*it, canvasPoint)) return hit;
    for (auto it = o->components().rbegin(); it != o->components().rend(); ++it) {
        auto* g = dynamic_cast<Graphic*>(it->get());
        if (!g || !g->raycastTarget() || !g->enabled()) continue;
        const RectTransform* rt = g->rectTransform();
        if (rt && rt->ContainsCanvasPoint(canvasPoint)) return g;
    }
    return nullptr;
}

Graphic* RaycastCanvas(Vec2 canvasPoint) {
    const auto& canvases = Canvas::InDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        const GameObject* o = (*it)->gameObject();
        if (!o->activeInHierarchy()) continue;
        if (Graphic* hit = HitIn(o->transform(), canvasPoint)) return hit;
    }
    return nullptr;
}

// A button out in the scene (a sign on a building): the first collider the main camera's ray
// through the point hits, when that object or one above it carries a button.
Button* WorldButtonAt(Vec2 screenPoint) {
    const Camera* cam = Camera::main();
    if (!cam) return nullptr;
    RaycastHit hit;
    if (!Physics::Raycast(cam->ScreenPointToRay(screenPoint), cam->farClipPlane(), cam->cullingMask(), hit)) return nullptr;
    return EventSystem::ButtonOf(hit.gameObject());
}

Graphic* Target(State& s) {
    if (s.targetStale) {
        s.target = EventSystem::Raycast(s.pointer);
        s.targetStale = false;
    }
    return s.target;
}

bool Contains(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

Graphic* EventSystem::Raycast(Vec2 screenPoint) {
    return RaycastCanvas(Letterbox::For(Input::screenSize()).ToCanvas(screenPoint));
}

Button* EventSystem::ButtonOf(const GameObject* hit) {
    for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<Button*>(c.get()); b && b->enabled()) return b;
        if (const Canvas* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) break;
    }
    return nullptr;
}

void EventSystem::Step() {
    State& s = S();
    using Source = State::Source;
    bool press = false, release = false, cancel = false, pressAgain = false;

    // The mouse.
    if (s.source == Source::Mouse) {
        s.pointer = Input::mousePosition();
        if (Input::GetMouseButtonUp(0)) {
            release = true;
            s.source = Source::None;
            // Up and down again within one frame: a fresh press follows the release.
            if (Input::GetMouseButtonDown(0) && Input::GetMouseButton(0)) {
                pressAgain = true;
                s.source = Source::Mouse;
            }
        }
    } else if (s.source == Source::None && Input::GetMouseButtonDown(0)) {
        s.pointer = Input::mousePosition();
        press = true;
        s.source = Source::Mouse;
        if (!Input::GetMouseButton(0)) {  // down and up within one frame
            release = true;
            s.source = Source::None;
        }
    }

    // Fingers. Only a finger that lands while no other is down presses, so that lifting the
    // fingers of a pinch one by one never reads as a tap.
    s.fingers.clear();
    const int touches = Input::touchCount();
    for (int i = 0; i < touches; ++i) s.fingers.push_back(Input::GetTouch(i).fingerId);
    if (s.source == Source::Touch) {
        bool found = false;
        for (int i = 0; i < touches; ++i) {
            Touch t = Input::GetTouch(i);
            if (t.fingerId != s.finger) continue;
            found = true;
            s.pointer = t.position;
            if (t.phase == TouchPhase::Ended) release = true;
            if (t.phase == TouchPhase::Canceled) cancel = true;
        }
        if (!found) cancel = true;
        if (release || cancel) s.source = Source::None;
    } else if (s.source == Source::None && !press && touches > 0) {
        bool allNew = true;
        for (int id : s.fingers) allNew = allNew && !Contains(s.lastFingers, id);
        if (allNew) {
            Touch t = Input::GetTouch(0);
            s.finger = t.fingerId;
            s.pointer = t.position;
            press = true;
            s.source = Source::Touch;
            if (t.phase == TouchPhase::Ended) release = true;  // down and up within one frame
            if (t.phase == TouchPhase::Canceled) cancel = true;
            if (release || cancel) s.source = Source::None;
        }
    }
    s.fingers.swap(s.lastFingers);

    // Hovering: the mouse when no finger is down, else the first finger.
    if (s.source == Source::None && !release && !cancel)
        s.pointer = touches > 0 ? Input::GetTouch(0).position : Input::mousePosition();

    s.targetStale = true;
    // The interface covers the scene: scene buttons only take presses outside it.
    auto hitButton = [&s] {
        Graphic* target = Target(s);
        return target ? ButtonOf(target->gameObject()) : WorldButtonAt(s.pointer);
    };
    auto begin = [&] {
        s.pressing = true;
        s.pressed = hitButton();
        s.pressOverInterface = Target(s) != nullptr || s.pressed != nullptr;
    };
    if (press) begin();
    if (cancel) {
        s.pressing = false;
        s.pressed = nullptr;
    }
    if (release) {
        Button* b = s.pressing ? s.pressed : nullptr;
        s.pressing = false;
        s.pressed = nullptr;
        if (b && b == hitButton()) {
            b->Click();
            s.targetStale = true;  // the click may have opened or closed interface
        }
    }
    if (pressAgain) begin();
}

bool EventSystem::IsPointerOverGameObject() { return PointerTarget() != nullptr; }

bool EventSystem::PressBeganOverInterface() { return g_state && g_state->pressOverInterface; }

GameObject* EventSystem::PointerTarget() {
    if (!g_state) return nullptr;
    Graphic* target = Target(*g_state);
    if (!target) return nullptr;
    GameObject* o = target->gameObject();
    return o && !o->destroyed() ? o : nullptr;
}

Vec2 EventSystem::PointerPosition() { return S().pointer; }

Vec2 EventSystem::ScreenPointOf(const GameObject& object) {
    Vec2 onCanvas;
    if (const auto* rt = object.GetComponent<RectTransform>())
        onCanvas = rt->ToCanvas().Apply(rt->rect().center());
    else
        onCanvas = RectTransform::CanvasPointOf(*object.transform());
    return Letterbox::For(Input::screenSize()).ToScreen(onCanvas);
}

void EventSystem::Forget(const Component* widget) {
    if (!g_state) return;
    if (g_state->target == widget) g_state->target = nullptr;
    if (g_state->pressed == widget) g_state->pressed = nullptr;
}

}  // namespace engine
