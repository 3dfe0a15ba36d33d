#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A falling body. Physics moves its object each frame (frame step 3) by its velocity, pulled by
// gravity, and stops it against solid colliders: its shape is the axis-aligned box around the
// solid colliders on its own object; it never rotates. Bodies rest on static colliders and on each
// other; one put down inside a solid below it is lifted out onto its top rather than sinking
// through. A kinematic body is moved only by code, but others rest on it.
// A body that has lain still for a few frames sleeps and costs nothing until something near it
// moves or goes away, or its own velocity or transform is changed.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    Vec3 velocity() const { return velocity_; }
    void SetVelocity(Vec3 value);
    // Length of the velocity, in units per second.
    float speed() const { return velocity_.Length(); }
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool value);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool value);
    // Multiplies the world's gravity for this body (bodies in canvas units need a larger pull).
    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float value);

    bool IsSleeping() const { return sleeping_; }
    void WakeUp();

    bool isActive() const;

    void Awake() override;
    void OnDestroy() override;
    // A body taken out of the world stops: a pooled body comes back at rest.
    void OnActiveChanged(bool activeInHierarchy) override;

private:
    friend class Physics;
    friend struct PhysicsInternals;
    Vec3 velocity_{};
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float gravityScale_ = 1;

    int slot_ = -1;
    int restFrames_ = 0;
    bool sleeping_ = false;
};

}  // namespace engine
