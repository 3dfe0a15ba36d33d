#pragma once
#include <array>
#include <cstdint>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "engine/physics/Ray.h"
#include "framework/Hook.h"
#include "framework/Singleton.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// Lets the player look around the factory: one finger (or the mouse) pans the camera over the
// ground within fixed bounds, two fingers (or the mouse wheel) zoom, and a tap on a building opens
// its upgrade panel. A press that starts over the interface, or on a button out in the scene (a buy
// sign), belongs to it: it neither pans nor picks. The main loop calls Init once at start-up and
// OnUpdate first in every frame.
class CameraMgr : public Singleton<CameraMgr> {
public:
    // Opens the upgrade panel on a tapped building: its kind and, for a mine shaft, the shaft's
    // index (0 for the others). The panel's layer installs it.
    static Hook<void(BuildType, int32_t)> openUpgrade;
    // Orthographic size per wheel notch (a positive notch zooms in).
    static constexpr float kWheelZoomPerNotch = 0.6f;
    // How far a pick reaches, in world units; buildings are picked on the "UpgradeBuild" layer only.
    static constexpr float kRayDistance = 100;

    engine::Camera* cam = nullptr;
    engine::Vec3 offset;  // not used
    // Pointer position at the last press, in screen pixels.
    engine::Vec3 startPos;
    // Seconds the camera takes to settle on targetPos.
    float smoothTime = 0.2f;
    engine::Vec3 velocity;
    float minX = -40, maxX = 1;
    float minZ = -40, maxZ = -11;
    // Where the camera is heading; its y never changes.
    engine::Vec3 targetPos;
    // targetPos at the last press.
    engine::Vec3 lastPos;
    // The last press started outside the interface.
    bool canMove = false;
    bool isChange = false;
    engine::Vec3 changePos;
    float moveSpeed = 5;  // not used
    // Camera positions that frame each of the five floors.
    std::array<engine::Vec3, 5> floorPos{engine::Vec3{-15.02f, 25.2f, -28.45f}, engine::Vec3{-18.9f, 25.2f, -28.45f},
                                         engine::Vec3{-23.25f, 25.2f, -28.45f}, engine::Vec3{-28.36f, 25.2f, -28.45f},
                                         engine::Vec3{-33.5f, 25.2f, -28.45f}};
    // The two fingers at the last zoom step, in screen pixels; zero for no previous step.
    engine::Vec2 oldPos1, oldPos2;
    // Zoom speed in orthographic size per second, and the size's bounds.
    float changeSpeed = 15;
    float maxFOV = 12;
    float minFOV = 6;
    bool isOnTouch = false;  // not used
    // Least finger movement, in pixels, for a zoom step.
    float touchOffset = 2;
    // The building under the current press, if any.
    engine::Transform* hitTF = nullptr;
    engine::RaycastHit hit;
    engine::Ray ray;
    // Pointer movement, in pixels, that turns a press into a drag.
    float clickOffset = 20;

    // Takes the main camera and heads where it stands. Without a camera the controller stays idle.
    void Init();
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}
    // One frame: the pointer (press, drag, tap, wheel) and the smoothing, or with two fingers the zoom.
    void OnUpdate();

    // Whether an interface element, or a button out in the scene, is under the pointer.
    bool IsPointerOverInterface() const;
    // Whether the fingers are farther apart than at the last zoom step.
    bool IsTouchCheck(engine::Vec2 finger1, engine::Vec2 finger2) const;
    // Picks the building under the pointer into hitTF.
    void SetRay();
    // A press that moved more than clickOffset from where it began is no tap any more.
    void ClickMoveCheck();
    // Pans targetPos by the drag since the press.
    void Move();
    // A release on the building that was pressed opens its panel.
    void clickCheck();
    void CamChange(int32_t index);

private:
    friend class Singleton<CameraMgr>;
    CameraMgr() = default;

    void Zoom();
    void WheelZoom(float notches);
    // The first building on the tap layer under the screen point, or nullptr.
    engine::Transform* Pick(engine::Vec2 screenPoint);
};
