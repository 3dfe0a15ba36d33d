#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Layers.h"
#include "engine/Math.h"
#include "engine/physics/Ray.h"

namespace engine {

// A rectangle of screen pixels, origin at the bottom left, y up.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

// A camera's mapping between world and screen, frozen at one moment: cheap to apply to many
// points (the renderer takes one per camera per frame).
struct CameraProjection {
    Vec3 eye;
    Quat rotation;         // camera to world
    Quat inverseRotation;  // world to camera
    bool orthographic = true;
    float halfHeight = 5;  // orthographic: half the view height in world units
    float tanHalfFov = 0;  // perspective: tan(fieldOfView / 2)
    float aspect = 1;
    float nearClip = 0.3f;
    PixelRect rect;

    // Camera space: x right, y up, z the distance along the view.
    Vec3 WorldToView(Vec3 world) const { return inverseRotation.Rotate(world - eye); }
    // Screen pixels; z is the distance along the view.
    Vec3 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec3 screen) const;
};

// Looks along its transform's forward (+z local) with its up (+y local) at the top of the view.
class Camera : public Component {
public:
    ~Camera() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value) { enabled_ = value; }
    bool orthographic() const { return orthographic_; }
    void SetOrthographic(bool value) { orthographic_ = value; }
    // Half the view height, in world units (orthographic).
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float value) { orthographicSize_ = value; }
    // Vertical field of view in degrees (perspective).
    float fieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float value) { fieldOfView_ = value; }
    float nearClipPlane() const { return near_; }
    void SetNearClipPlane(float value) { near_ = value; }
    float farClipPlane() const { return far_; }
    void SetFarClipPlane(float value) { far_ = value; }
    // Layers this camera draws.
    uint32_t cullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t value) { cullingMask_ = value; }
    // Cameras draw in increasing depth; later ones on top.
    float depth() const { return depth_; }
    void SetDepth(float value) { depth_ = value; }
    Color clearColor() const { return clearColor_; }
    void SetClearColor(Color value) { clearColor_ = value; }

    // The screen area it draws into: the whole screen unless a rectangle was given.
    PixelRect pixelRect() const;
    void SetPixelRect(PixelRect rect) { pixelRect_ = rect; }
    void UseFullScreen() { pixelRect_.reset(); }
    float aspect() const;

    bool isActiveAndEnabled() const;
    // The first active camera tagged "MainCamera", else the first active camera, else nullptr.
    static Camera* main();
    // Every camera in creation order (active or not).
    static const std::vector<Camera*>& allCameras();

    CameraProjection projection() const;
    Vec3 WorldToScreenPoint(Vec3 world) const { return projection().WorldToScreen(world); }
    // `screen.z` is the distance along the view.
    Vec3 ScreenToWorldPoint(Vec3 screen) const { return projection().ScreenToWorld(screen); }
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // From the near plane through the screen point, along the view.
    Ray ScreenPointToRay(Vec2 screen) const;

    void Awake() override;
    void OnDestroy() override;

private:
    bool enabled_ = true;
    bool orthographic_ = true;
    float orthographicSize_ = 5;
    float fieldOfView_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    uint32_t cullingMask_ = kAllLayers;
    float depth_ = 0;
    Color clearColor_{0.19f, 0.30f, 0.47f, 1};
    std::optional<PixelRect> pixelRect_;
    bool registered_ = false;
};

}  // namespace engine
