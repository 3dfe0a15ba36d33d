#pragma once
#include <cstdint>

namespace engine {

class GameObject;
class Transform;

// Something attached to a scene object. Owned by its object.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    // Called once when the component joins its object (after the whole tree, for templates).
    virtual void Awake() {}
    // Called when the object is destroyed (end of frame), before the component is freed.
    virtual void OnDestroy() {}
    // Called when the object's activeInHierarchy changes.
    virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}

private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
};

// A component that steps every frame while its object is active and it is enabled.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Before the first Update.
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}

    void OnActiveChanged(bool activeInHierarchy) override;

private:
    friend class Scene;
    bool enabled_ = true;
    bool started_ = false;
};

}  // namespace engine
