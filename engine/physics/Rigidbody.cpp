/*
 * Keeps the body registered with Physics from Awake until OnDestroy or destruction, and ends each
 * setter with WakeUp so that a sleeping body takes part again with its new value.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/GameObject.h"
#include "engine/physics/Physics.h"

namespace engine {

// Also runs after OnDestroy, so Unregister has to accept a body already removed.
Rigidbody::~Rigidbody() { Physics::Unregister(this); }

void Rigidbody::Awake() { Physics::Register(this); }
void Rigidbody::OnDestroy() { Physics::Unregister(this); }

void Rigidbody::OnActiveChanged(bool activeInHierarchy) {
    if (!activeInHierarchy) velocity_ = {};
    WakeUp();
}

bool Rigidbody::isActive() const {
    const GameObject* o = gameObject();
    return o && !o->destroyed() && o->activeInHierarchy();
}

void Rigidbody::WakeUp() {
    sleeping_ = false;
    restFrames_ = 0;
}

void Rigidbody::SetVelocity(Vec3 value) {
    velocity_ = value;
    WakeUp();
}

void Rigidbody::SetIsKinematic(bool value) {
    isKinematic_ = value;
    WakeUp();
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity_ = value;
    WakeUp();
}

void Rigidbody::SetGravityScale(float value) {
    gravityScale_ = value;
    WakeUp();
}

}  // namespace engine
