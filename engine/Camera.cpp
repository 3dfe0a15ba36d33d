/*
 * Keeps a list of cameras and converts points between world space and screen pixels. A camera
 * joins the list in Awake and leaves it in OnDestroy or, failing that, in its destructor; main()
 * chooses from that list. Conversions go through a CameraProjection, a snapshot of transform, lens
 * and screen area. The Camera methods take a new one on each call, so code with many points should
 * call projection() once and reuse it.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"

namespace engine {

namespace {
// Never freed: cameras unregister from their destructors, which may run during static
// destruction at exit.
std::vector<Camera*>& Registry() {
    static auto* cameras = new std::vector<Camera*>;
    return *cameras;
}

void Unlink(Camera* c) {
    auto& all = Registry();
    auto it = std::find(all.begin(), all.end(), c);
    if (it != all.end()) all.erase(it);
}
}  // namespace

Vec3 CameraProjection::WorldToScreen(Vec3 world) const {
    Vec3 v = WorldToView(world);
    float nx, ny;  // -1 … 1 across the view
    if (orthographic) {
        float hh = halfHeight != 0 ? halfHeight : 1e-6f;
        // With halfHeight 5 and aspect 2 the view is 20 units wide, so v.x = 10 gives nx = 1, the
        // right edge.
        nx = v.x / (hh * aspect);
        ny = v.y / hh;
    } else {
        // Keeps the division finite at the eye. A point behind the camera keeps its negative z and
        // comes out mirrored, so callers must look at the returned z.
        float z = std::fabs(v.z) > 1e-9f ? v.z : 1e-9f;
        nx = v.x / (z * tanHalfFov * aspect);
        ny = v.y / (z * tanHalfFov);
    }
    return {rect.x + (nx * 0.5f + 0.5f) * rect.width, rect.y + (ny * 0.5f + 0.5f) * rect.height, v.z};
}

Vec3 CameraProjection::ScreenToWorld(Vec3 screen) const {
    // An empty rectangle maps to the centre of the view instead of dividing by zero.
    float nx = rect.width != 0 ? ((screen.x - rect.x) / rect.width - 0.5f) * 2 : 0;
    float ny = rect.height != 0 ? ((screen.y - rect.y) / rect.height - 0.5f) * 2 : 0;
    Vec3 v;
    if (orthographic) v = {nx * halfHeight * aspect, ny * halfHeight, screen.z};
    else v = {nx * screen.z * tanHalfFov * aspect, ny * screen.z * tanHalfFov, screen.z};
    return eye + rotation.Rotate(v);
}

Camera::~Camera() {
    if (registered_) Unlink(this);
}

void Camera::Awake() {
    if (registered_) return;
    Registry().push_back(this);
    registered_ = true;
}

void Camera::OnDestroy() {
    if (registered_) Unlink(this);
    // Cleared so that the destructor does not search the list again.
    registered_ = false;
}

PixelRect Camera::pixelRect() const {
    if (pixelRect_) return *pixelRect_;
    // Read on each call, so a full-screen camera follows changes of screen size.
    Vec2 s = Input::screenSize();
    return {0, 0, s.x, s.y};
}

float Camera::aspect() const {
    PixelRect r = pixelRect();
    return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

bool Camera::isActiveAndEnabled() const {
    const GameObject* o = gameObject();
    return enabled_ && o && !o->destroyed() && o->activeInHierarchy();
}

Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Registry()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

CameraProjection Camera::projection() const {
    CameraProjection p;
    const Transform* t = transform();
    p.eye = t ? t->position() : Vec3{};
    p.rotation = t ? t->rotation() : Quat::Identity();
    p.inverseRotation = p.rotation.Inverse();
    p.orthographic = orthographic_;
    p.halfHeight = orthographicSize_;
    p.tanHalfFov = std::tan(fieldOfView_ * kDeg2Rad * 0.5f);
    p.aspect = aspect();
    p.nearClip = near_;
    p.rect = pixelRect();
    return p;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    CameraProjection p = projection();
    Vec3 s = p.WorldToScreen(world);
    float w = p.rect.width != 0 ? p.rect.width : 1, h = p.rect.height != 0 ? p.rect.height : 1;
    return {(s.x - p.rect.x) / w, (s.y - p.rect.y) / h, s.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    CameraProjection p = projection();
    Vec3 origin = p.ScreenToWorld({screen.x, screen.y, near_});
    // Orthographic rays are all parallel; perspective rays fan out from the eye.
    Vec3 dir = p.orthographic ? p.rotation.Rotate({0, 0, 1}) : (origin - p.eye).Normalized();
    return {origin, dir};
}

}  // namespace engine
