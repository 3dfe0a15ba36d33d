#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Collider;

// Position, rotation (Euler degrees) and scale relative to a parent, and the ordered children.
// The world position, rotation and scale are kept from one query to the next until this
// transform's local values or parent, or those of an ancestor, change.
class Transform {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject* gameObject() const { return gameObject_; }

    Transform* parent() const { return parent_; }
    // Moves under `parent` (nullptr: a scene root). With worldPositionStays the world position,
    // rotation and scale are kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // The descendant at a "/"-separated path of child names (first match per step), or nullptr.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    // Path of names from the scene root, "a/b/c".
    std::string Path() const;

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);

    Vec3 position() const { return WorldNow().position; }
    void SetPosition(Vec3 world);
    Quat rotation() const { return WorldNow().rotation; }
    void SetRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::FromEuler(e)); }
    Vec3 lossyScale() const { return WorldNow().scale; }
    // Changes whenever the world position, rotation or scale may have changed since it was last
    // read: what keeps a copy of something world-space compares it to the value it saw then.
    uint64_t worldVersion() const { return worldVersion_; }

    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation().Rotate(local); }
    Vec3 forward() const { return TransformDirection({0, 0, 1}); }
    Vec3 right() const { return TransformDirection({1, 0, 0}); }
    Vec3 up() const { return TransformDirection({0, 1, 0}); }
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }

private:
    friend class Scene;
    friend class GameObject;
    friend class Physics;
    friend struct PhysicsInternals;
    void DetachFromParent();

    struct WorldValues {
        Vec3 position;
        Quat rotation;
        Vec3 scale{1, 1, 1};
    };
    // The world values, computed again only after a change here or above.
    const WorldValues& WorldNow() const {
        if (worldStale_) Recompute();
        return world_;
    }
    void Recompute() const;
    // Whether the local rotation is the identity and the scale one: a point that IsPlain passes
    // this level unturned and unscaled.
    void NotePlain();
    // Marks this transform and its subtree stale. A stale transform's descendants are all stale,
    // so the walk stops at one that already is.
    void WorldChanged();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Vec3 localEuler_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    mutable WorldValues world_;
    mutable bool worldStale_ = true;
    bool plain_ = true;
    uint64_t worldVersion_ = 0;
    // The colliders on this object, linked through them: woken when the world values change, so
    // that physics looks only at colliders something happened to.
    Collider* colliders_ = nullptr;
};

}  // namespace engine
