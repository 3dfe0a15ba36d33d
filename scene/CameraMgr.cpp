#include "scene/CameraMgr.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/Camera.h"
#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "engine/ui/EventSystem.h"
#include "framework/NumberText.h"

using engine::Input;
using engine::Vec2;
using engine::Vec3;

Hook<void(BuildType, int32_t)> CameraMgr::openUpgrade;

namespace {
// A drag across the whole screen moves the target this many world units.
constexpr float kPanPerScreen = 15;
// Below this squared length a remembered finger position counts as none.
constexpr float kNoPosition = 1e-10f;

Vec2 Pointer() { return Input::mousePosition(); }
bool IsNone(Vec2 p) { return p.x * p.x + p.y * p.y < kNoPosition; }
float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
}  // namespace

void CameraMgr::Init() {
    cam = engine::Camera::main();
    if (!cam) {
        engine::Log::Warning("CameraMgr: the scene has no main camera; the factory cannot be panned or tapped");
        return;
    }
    targetPos = cam->transform()->position();
}

bool CameraMgr::IsPointerOverInterface() const {
    if (engine::EventSystem::IsPointerOverGameObject()) return true;
    // A sign out in the scene is a button like any other: a press on it is the sign's.
    if (!cam) return false;
    engine::RaycastHit onButton;
    if (!engine::Physics::Raycast(cam->ScreenPointToRay(Pointer()), cam->farClipPlane(), cam->cullingMask(), onButton))
        return false;
    return engine::EventSystem::ButtonOf(onButton.gameObject()) != nullptr;
}

bool CameraMgr::IsTouchCheck(Vec2 finger1, Vec2 finger2) const {
    return Distance(finger1, finger2) > Distance(oldPos1, oldPos2);
}

void CameraMgr::OnUpdate() {
    if (!cam) return;
    const bool pressed = Input::GetMouseButtonDown(0), held = Input::GetMouseButton(0),
               released = Input::GetMouseButtonUp(0);
    const float wheel = Input::mouseScrollDelta();
    // The interface test casts a ray; most frames have neither a press nor a second finger.
    std::optional<bool> over;
    auto overInterface = [&] {
        if (!over) over = IsPointerOverInterface();
        return *over;
    };
    if (Input::touchCount() < 2 || overInterface()) {
        if (pressed) {
            const Vec2 p = Pointer();
            startPos = {p.x, p.y, 0};
            lastPos = targetPos;
            // As it was when the press went down: a sign pressed and let go within this frame has
            // already hidden itself, and the floor it built stands where it was.
            canMove = !engine::EventSystem::PressBeganOverInterface() && !overInterface();
            if (canMove) SetRay();
        }
        if (held) {
            ClickMoveCheck();
            if (canMove) Move();
        }
        if (released) {
            if (!overInterface()) clickCheck();
            hitTF = nullptr;
        }
        if (wheel != 0 && !overInterface()) WheelZoom(wheel);
        engine::Transform* t = cam->transform();
        t->SetPosition(engine::SmoothDamp(t->position(), targetPos, velocity, smoothTime, engine::Time::deltaTime()));
    } else {
        Zoom();
    }
}

void CameraMgr::Zoom() {
    const engine::Touch first = Input::GetTouch(0), second = Input::GetTouch(1);
    const bool moved = first.phase == engine::TouchPhase::Moved || second.phase == engine::TouchPhase::Moved;
    if (!moved) {
        oldPos1 = oldPos2 = Vec2{};
        return;
    }
    if (Distance(first.position, oldPos1) < touchOffset && Distance(second.position, oldPos2) < touchOffset) return;
    if (!IsNone(oldPos1) && !IsNone(oldPos2)) {
        // The bounds are tested before the step, so one step may end a little past a bound.
        float size = cam->orthographicSize();
        if (IsTouchCheck(first.position, second.position)) {
            if (size > minFOV) size -= changeSpeed * engine::Time::deltaTime();
        } else if (size < maxFOV) {
            size += changeSpeed * engine::Time::deltaTime();
        }
        cam->SetOrthographicSize(size);
    }
    oldPos1 = first.position;
    oldPos2 = second.position;
}

void CameraMgr::WheelZoom(float notches) {
    // Never past the zoom bounds; a camera already outside them may only come back.
    const float size = cam->orthographicSize();
    float next = size - notches * kWheelZoomPerNotch;
    if (notches > 0) next = std::max(next, std::min(size, minFOV));
    else next = std::min(next, std::max(size, maxFOV));
    cam->SetOrthographicSize(next);
}

void CameraMgr::Move() {
    const Vec2 p = Pointer();
    const float dx = p.x - startPos.x, dy = p.y - startPos.y;
    // The ground's axes run diagonally across the screen.
    const float half = std::sqrt(0.5f);
    const float alongX = (dx + dy) * half, alongZ = (dy - dx) * half;
    const Vec2 screen = Input::screenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    targetPos.z = std::clamp(lastPos.z - alongZ / screen.y * kPanPerScreen, minZ, maxZ);
    targetPos.x = std::clamp(lastPos.x - alongX / screen.x * kPanPerScreen, minX, maxX);
}

engine::Transform* CameraMgr::Pick(Vec2 screenPoint) {
    ray = cam->ScreenPointToRay(screenPoint);
    if (!engine::Physics::Raycast(ray, kRayDistance, engine::LayerMask(engine::Layers::UpgradeBuild), hit))
        return nullptr;
    return hit.transform();
}

void CameraMgr::SetRay() {
    if (engine::Transform* t = Pick(Pointer())) hitTF = t;
}

void CameraMgr::ClickMoveCheck() {
    if (!hitTF) return;
    const Vec2 p = Pointer();
    if (Distance(p, {startPos.x, startPos.y}) > clickOffset) hitTF = nullptr;
}

void CameraMgr::clickCheck() {
    engine::Transform* t = Pick(Pointer());
    if (!t || t != hitTF) return;
    const engine::GameObject* o = t->gameObject();
    const std::optional<BuildType> kind = engine::EnumParse<BuildType>(o->tag());
    if (!kind) {
        engine::Log::Error("CameraMgr: the tapped " + t->Path() + " carries the tag \"" + o->tag() +
                           "\", which names no building");
        return;
    }
    int32_t index = 0;
    if (*kind == BuildType::Mine) {
        int32_t shaft = 0;
        if (!NumberText::TryParseInt(o->name(), shaft)) {
            engine::Log::Error("CameraMgr: the tapped mine shaft " + t->Path() + " is not named by its index");
            return;
        }
        index = shaft;
    }
    openUpgrade(*kind, index);
}

void CameraMgr::CamChange(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(floorPos.size())) return;
    isChange = true;
    changePos = floorPos[static_cast<std::size_t>(index)];
}
