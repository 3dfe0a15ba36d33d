#pragma once
#include "engine/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

// A half-line from `origin` along `direction` (not necessarily of unit length).
struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction.Normalized() * distance; }
};

// What a ray cast met first.
struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;          // of the surface the ray entered through
    float distance = 0;   // from the ray's origin, in world units

    GameObject* gameObject() const;
    Transform* transform() const;
    Rigidbody* rigidbody() const;  // the hit object's body, if it has one
};

// An axis-aligned box in world space.
struct Bounds {
    Vec3 min, max;
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool Contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    // Overlap with some volume in common; boxes that only touch do not overlap.
    bool Overlaps(const Bounds& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
               o.min.z < max.z;
    }
    // Overlap or touch, after growing this box by `margin` on every side.
    bool Touches(const Bounds& o, float margin) const {
        return min.x - margin <= o.max.x && o.min.x <= max.x + margin && min.y - margin <= o.max.y &&
               o.min.y <= max.y + margin && min.z - margin <= o.max.z && o.min.z <= max.z + margin;
    }
    void Encapsulate(const Bounds& o) {
        min = {std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z)};
        max = {std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z)};
    }
    constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
