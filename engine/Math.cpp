#include "engine/Math.h"

namespace engine {

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    float la = a.Length(), lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return LerpUnclamped(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = std::clamp(Dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(d);
    float len = la + (lb - la) * t;
    if (theta < 1e-4f) return LerpUnclamped(na, nb, t).Normalized() * len;
    Vec3 dir;
    if (kPi - theta < 1e-4f) {
        // Opposite directions: turn about any axis perpendicular to a.
        Vec3 axis = Cross(na, std::fabs(na.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0}).Normalized();
        dir = Quat::AngleAxis(theta * t * kRad2Deg, axis).Rotate(na);
    } else {
        float s = std::sin(theta);
        dir = na * (std::sin((1 - t) * theta) / s) + nb * (std::sin(t * theta) / s);
    }
    return dir * len;
}

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(smoothTime, 1e-4f);
    // The spring's exact decay e^-x, by its usual rational approximation.
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 change = current - target;
    const Vec3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vec3 next = target + (change + temp) * decay;
    // Never past the target: arriving from one side, it stops there.
    if (Dot(target - current, next - target) > 0) {
        next = target;
        velocity = Vec3{};
    }
    return next;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    axis = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

namespace {
// AngleAxis about a unit axis, with the exact shortcuts for no angle (sin(±0) is ±0, cos(±0) is 1):
// a turn about one axis, the common case, costs one sine and one cosine.
Quat AboutUnitAxis(float degrees, Vec3 axis) {
    float h = degrees * kDeg2Rad * 0.5f;
    float s = h == 0 ? h : std::sin(h);
    float c = h == 0 ? 1.0f : std::cos(h);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}
}  // namespace

Quat Quat::FromEuler(Vec3 e) {
    Quat qx = AboutUnitAxis(e.x, {1, 0, 0});
    Quat qy = AboutUnitAxis(e.y, {0, 1, 0});
    Quat qz = AboutUnitAxis(e.z, {0, 0, 1});
    return qy * qx * qz;
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::Rotate(Vec3 v) const {
    // Most parents in a scene are not turned: the identity gives a plain vector back unchanged.
    if (w == 1 && x == 0 && y == 0 && z == 0 && IsPlain(v)) return v;
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

Vec3 Quat::ToEuler() const {
    // Inverse of FromEuler (y * x * z order).
    // Exact shortcuts, for the many rotations about one axis: asin(±0) and atan2(±0, x > 0) are ±0,
    // and fmod(d, 360) is d itself below a full turn.
    auto atan2 = [](float y, float x) { return y == 0 && x > 0 ? y : std::atan2(y, x); };
    float sinX = 2.0f * (w * x - y * z);
    sinX = std::clamp(sinX, -1.0f, 1.0f);
    float ex = sinX == 0 ? sinX : std::asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) < 0.9999f) {
        ey = atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y));
        ez = atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z));
    } else {
        ey = atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
        ez = 0;
    }
    auto wrap = [](float deg) {
        if (!(std::fabs(deg) < 360.0f)) deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        return deg;
    };
    return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

}  // namespace engine
