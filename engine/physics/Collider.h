#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/Ray.h"
#include "engine/physics/WorldShape.h"

namespace engine {

class Rigidbody;

// A volume for trigger callbacks, resting bodies and ray casts. It lives in world space: it
// follows its object's transform (position, rotation and scale), and its layer is the object's.
// Only enabled colliders on active objects that are not destroyed take part.
class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return kind_; }
    bool enabled() const { return enabled_; }
    // Disabling ends its overlaps: enabled again, it enters what it is inside anew.
    void SetEnabled(bool value);
    // A trigger reports overlaps and stops nothing.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    // Centre in the object's local space.
    Vec3 center() const { return center_; }
    void SetCenter(Vec3 value) {
        center_ = value;
        ShapeChanged();
    }

    int layer() const;
    bool isActiveAndEnabled() const;
    Rigidbody* attachedRigidbody() const;

    // The collider's volume in world space now.
    WorldShape worldShape() const;
    Bounds bounds() const { return worldShape().bounds; }
    // Whether the two colliders share some volume now (ignores enabled and activity).
    bool Overlaps(const Collider& other) const;
    // A ray cast against this collider alone.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const;

    void Awake() override;
    void OnDestroy() override;
    // Deactivating ends its overlaps, as disabling does (a pooled object taken out again enters).
    void OnActiveChanged(bool activeInHierarchy) override;

protected:
    explicit Collider(ColliderShape kind) : kind_(kind) {}
    virtual WorldShape BuildShape(Vec3 worldCenter, Quat rotation, Vec3 scale) const = 0;
    // A size of the shape changed: the next step builds its world shape anew.
    void ShapeChanged();

private:
    friend class Physics;
    friend struct PhysicsInternals;
    ColliderShape kind_;
    bool enabled_ = true;
    bool isTrigger_ = false;
    Vec3 center_{};

    // Kept by Physics between steps.
    uint64_t id_ = 0;
    int slot_ = -1;
    int solidIndex_ = -1;  // in the step's list of solids, while bodies move
    bool live_ = false;
    bool changed_ = false;
    bool cachedTrigger_ = false;
    WorldShape cached_;
    // What cached_ was built from: the transform's world version then, and whether a size or the
    // centre changed since; the world rotation and scale it was built with (a collider that only
    // moved keeps its shape and moves it).
    uint64_t seenVersion_ = 0;
    Quat builtRotation_;
    Vec3 builtScale_;
    bool shapeStale_ = true;
    // Its entry in the broad phase's list, and the colliders it overlaps (with a trigger between
    // them) as of the last step.
    int sweepIndex_ = -1;
    std::vector<Collider*> touching_;
    // The next collider on the same object, while registered.
    Collider* nextOnObject_ = nullptr;
};

}  // namespace engine
