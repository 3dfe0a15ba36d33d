/*
 * Connects a collider to the physics world: it registers on Awake, and later changes either end
 * its overlaps at once or wake it for the next step. Its own queries build the shape afresh from
 * the transform, so they do not wait for a step.
 */
#include "engine/physics/Collider.h"

#include "engine/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// Covers a collider freed without OnDestroy; after OnDestroy the slot is already -1 and this does
// nothing.
Collider::~Collider() { Physics::Unregister(this); }

void Collider::Awake() { Physics::Register(this); }
void Collider::OnDestroy() { Physics::Unregister(this); }

void Collider::SetEnabled(bool value) {
    // Done now, not in the next step: switched off and on between two steps, it would otherwise
    // look unchanged and never enter again.
    if (enabled_ && !value) Physics::Forget(this);
    enabled_ = value;
    if (value) Physics::Wake(this);
}

void Collider::OnActiveChanged(bool activeInHierarchy) {
    if (!activeInHierarchy) Physics::Forget(this);
    else Physics::Wake(this);
}

void Collider::SetIsTrigger(bool value) {
    if (value == isTrigger_) return;
    isTrigger_ = value;
    Physics::Wake(this);
}

void Collider::ShapeChanged() {
    // The transform's version does not show a new size or centre, so this flag forces the rebuild.
    shapeStale_ = true;
    Physics::Wake(this);
}

int Collider::layer() const { return gameObject() ? gameObject()->layer() : 0; }

bool Collider::isActiveAndEnabled() const {
    const GameObject* o = gameObject();
    return enabled_ && o && !o->destroyed() && o->activeInHierarchy();
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject() ? gameObject()->GetComponent<Rigidbody>() : nullptr;
}

WorldShape Collider::worldShape() const {
    const Transform* t = transform();
    if (!t) return BuildShape(center_, Quat::Identity(), Vec3::One());
    return BuildShape(t->TransformPoint(center_), t->rotation(), t->lossyScale());
}

bool Collider::Overlaps(const Collider& other) const { return ShapesOverlap(worldShape(), other.worldShape()); }

bool Collider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    // Unit length makes distances world units: direction (0, 0, 5) meeting a face 3 away gives 3.
    // On a miss `hit` is left untouched.
    Vec3 dir = ray.direction.Normalized();
    if (dir.SqrLength() == 0) return false;
    float distance = 0;
    Vec3 normal;
    if (!RaycastShape(worldShape(), ray.origin, dir, maxDistance, distance, normal)) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = distance;
    hit.point = ray.origin + dir * distance;
    hit.normal = normal;
    return true;
}

}  // namespace engine
