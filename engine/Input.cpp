/*
 * Turns raw input events into one steady state per frame. The Queue functions append to a queue in
 * a single shared State, BeginFrame replays it in order of arrival, and the getters read only the
 * result, so an event queued in mid-frame shows no earlier than the next BeginFrame. Held states
 * carry over from frame to frame, while presses, releases and scroll last for one.
 */
#include "engine/Input.h"

#include <array>

#include "engine/Enum.h"

namespace engine {
namespace {

// Right must stay the last enumerator, because held, down and up are indexed by the key's value.
// With None at 0 and Right at 33 this gives 34 slots.
constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Right) + 1;

// One record serves all kinds; a Queue function fills just the fields its kind uses and the rest
// keep their defaults.
struct Event {
    enum class Kind { Pointer, Touch, Key, Scroll } kind;
    Input::PointerAction action{};
    TouchPhase phase{};
    int id = 0;
    Vec2 position;
    KeyCode key = KeyCode::None;
    bool down = false;
    float scroll = 0;
};

struct State {
    std::vector<Event> queue;
    std::array<bool, kKeyCount> held{}, down{}, up{};
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    Vec2 pointer;
    float scroll = 0;
    std::vector<Touch> touches;
    Vec2 screen{1080, 1920};
};
// Built on first use, so events can be queued before anything else here has run.
State& S() {
    static State s;
    return s;
}

}  // namespace

KeyCode KeyFromName(std::string_view name) {
    static constexpr std::pair<KeyCode, std::string_view> names[] = {
        {KeyCode::Escape, "Escape"}, {KeyCode::Space, "Space"}, {KeyCode::Return, "Return"},
        {KeyCode::Up, "Up"},         {KeyCode::Down, "Down"},   {KeyCode::Left, "Left"},
        {KeyCode::Right, "Right"}};
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Needs A to Z to be consecutive in KeyCode: "c" becomes 'C', and A (1) + 2 = 3 is
        // KeyCode::C.
        if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
    }
    for (const auto& [k, n] : names)
        if (EqualsIgnoreCase(n, name)) return k;
    if (EqualsIgnoreCase(name, "esc")) return KeyCode::Escape;
    return KeyCode::None;
}

void Input::QueuePointer(PointerAction action, Vec2 position) {
    Event e{Event::Kind::Pointer};
    e.action = action;
    e.position = position;
    S().queue.push_back(e);
}

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) {
    Event e{Event::Kind::Touch};
    e.id = fingerId;
    e.phase = phase;
    e.position = position;
    S().queue.push_back(e);
}

void Input::QueueKey(KeyCode key, bool down) {
    // Drops what KeyFromName returns for an unknown name, so None never reads as pressed.
    if (key == KeyCode::None) return;
    Event e{Event::Kind::Key};
    e.key = key;
    e.down = down;
    S().queue.push_back(e);
}

void Input::QueueScroll(float delta) {
    Event e{Event::Kind::Scroll};
    e.scroll = delta;
    S().queue.push_back(e);
}

// Last frame's edges are cleared and its touches aged before the replay; doing it afterwards would
// wipe out what the new events set.
void Input::BeginFrame() {
    State& s = S();
    s.down.fill(false);
    s.up.fill(false);
    s.pointerDown = s.pointerUp = false;
    s.scroll = 0;
    // Touches that ended last frame are gone; the rest become stationary until they move.
    std::vector<Touch> kept;
    for (Touch t : s.touches) {
        // An ended touch stays listed for one frame so that callers can see its last phase.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        kept.push_back(t);
    }
    s.touches = std::move(kept);

    for (const Event& e : s.queue) {
        switch (e.kind) {
            case Event::Kind::Key: {
                auto i = static_cast<std::size_t>(e.key);
                // Edges come from comparing with held, so a repeated down while the key is held is
                // no new press. A down and an up in the same frame set both flags and leave held
                // false.
                if (e.down && !s.held[i]) s.down[i] = true;
                if (!e.down && s.held[i]) s.up[i] = true;
                s.held[i] = e.down;
                break;
            }
            case Event::Kind::Pointer:
                // Every pointer action moves the pointer, releases included.
                s.pointer = e.position;
                if (e.action == PointerAction::Down && !s.pointerHeld) {
                    s.pointerHeld = true;
                    s.pointerDown = true;
                } else if (e.action == PointerAction::Up && s.pointerHeld) {
                    s.pointerHeld = false;
                    s.pointerUp = true;
                }
                break;
            case Event::Kind::Touch: {
                Touch* found = nullptr;
                for (Touch& t : s.touches)
                    if (t.fingerId == e.id) found = &t;
                if (!found) {
                    // A move or an end for a finger that is not tracked is ignored; only Began
                    // opens an entry.
                    if (e.phase != TouchPhase::Began) break;
                    s.touches.push_back({e.id, e.position, {}, TouchPhase::Began});
                    break;
                }
                // Several moves in a frame add up to one delta.
                found->deltaPosition = found->deltaPosition + (e.position - found->position);
                found->position = e.position;
                // A touch that began this frame keeps Began through later moves, or its start
                // would be missed. Began at (10, 10) and moved to (15, 10) reads as Began with a
                // delta of (5, 0). An end or a cancel still replaces it.
                if (found->phase != TouchPhase::Began || e.phase == TouchPhase::Ended ||
                    e.phase == TouchPhase::Canceled)
                    found->phase = e.phase;
                break;
            }
            case Event::Kind::Scroll:
                s.scroll += e.scroll;
                break;
        }
    }
    s.queue.clear();
}

// The key is used as an index unchecked, so it must be a real KeyCode value.
bool Input::GetKeyDown(KeyCode key) { return S().down[static_cast<std::size_t>(key)]; }
bool Input::GetKey(KeyCode key) { return S().held[static_cast<std::size_t>(key)]; }
bool Input::GetKeyUp(KeyCode key) { return S().up[static_cast<std::size_t>(key)]; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && S().pointerDown; }
bool Input::GetMouseButton(int button) { return button == 0 && S().pointerHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && S().pointerUp; }
Vec2 Input::mousePosition() { return S().pointer; }
float Input::mouseScrollDelta() { return S().scroll; }
int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range gives a default Touch, whose phase is Began, so check touchCount first.
Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[static_cast<std::size_t>(index)];
}
Vec2 Input::screenSize() { return S().screen; }
void Input::SetScreenSize(Vec2 size) { S().screen = size; }

// Held keys are forgotten too, so a release that arrives later makes no GetKeyUp. The screen size
// is saved because a new State would put back 1080 x 1920.
void Input::Reset() {
    Vec2 screen = S().screen;
    S() = State{};
    S().screen = screen;
}

}  // namespace engine
