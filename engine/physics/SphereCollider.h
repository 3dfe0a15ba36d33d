#pragma once
#include <cmath>

#include "engine/physics/Collider.h"

namespace engine {

// A sphere of `radius` (local units) around `center`; the object's largest scale axis scales it.
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    float radius() const { return radius_; }
    void SetRadius(float value) {
        radius_ = value;
        ShapeChanged();
    }

protected:
    WorldShape BuildShape(Vec3 worldCenter, Quat, Vec3 scale) const override {
        float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        return WorldShape::Sphere(worldCenter, radius_ * s);
    }

private:
    float radius_ = 0.5f;
};

}  // namespace engine
