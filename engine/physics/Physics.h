#pragma once
#include <cstdint>
#include <limits>

#include "engine/Layers.h"
#include "engine/Math.h"
#include "engine/physics/Ray.h"

namespace engine {

class Collider;
class Engine;
class Rigidbody;

// The physics world: every collider and body of the scene.
class Physics {
public:
    // The first collider the ray enters, by distance, within `maxDistance`, among active, enabled
    // colliders on layers in `layerMask`. Triggers count unless `hitTriggers` is false. A ray
    // starting inside a collider does not hit that one.
    static bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                        bool hitTriggers = true);
    static bool Raycast(const Ray& ray, RaycastHit& hit) {
        return Raycast(ray, std::numeric_limits<float>::infinity(), kAllLayers, hit);
    }

    static Vec3 gravity();
    static void SetGravity(Vec3 value);

    // Number of colliders and bodies known (registered and not yet freed).
    static std::size_t colliderCount();
    static std::size_t bodyCount();

private:
    friend class Engine;
    friend void EndWorld();
    // Frame step 3: moves the bodies, then calls the trigger-enter callbacks of every collider
    // pair (at least one a trigger) that overlaps now and did not in the previous step.
    static void Step();
    // Forgets every collider, body and overlap and restores the default gravity.
    static void Reset();

    friend class Collider;
    friend class Rigidbody;
    friend class Transform;
    friend class Scene;
    static void Register(Collider* c);
    static void Unregister(Collider* c);
    // Drops the collider's overlaps now, so that the next step sees it as new.
    static void Forget(Collider* c);
    // The collider may take part from the next step on (its object was activated, or it was
    // enabled), or something it depends on changed: the next step looks at it again.
    static void Wake(Collider* c);
    // The same for every collider on the transform's object (it moved, turned, scaled or is being
    // destroyed).
    static void Wake(const Transform& t);
    static void Register(Rigidbody* b);
    static void Unregister(Rigidbody* b);
};

}  // namespace engine
