#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box of `size` (local units, before the object's scale) around `center`, turning with the object.
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    Vec3 size() const { return size_; }
    void SetSize(Vec3 value) {
        size_ = value;
        ShapeChanged();
    }

protected:
    WorldShape BuildShape(Vec3 worldCenter, Quat rotation, Vec3 scale) const override {
        return WorldShape::Box(worldCenter, rotation, Scale(size_, scale) * 0.5f);
    }

private:
    Vec3 size_{1, 1, 1};
};

}  // namespace engine
