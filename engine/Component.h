#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

class Component;
class GameObject;
class Transform;

// What a routine or a tween belongs to: a scene object, named by the object itself, its transform
// or one of its components. When that object is destroyed, what it owns ends with it (see
// GameObject). The empty owner belongs to no object.
class Owner {
public:
    Owner() = default;
    Owner(std::nullptr_t) {}
    Owner(const GameObject* object);
    Owner(const Transform* transform);
    Owner(const Component* component);

    // The pointer it was made from: stopping by owner compares this.
    const void* key() const { return key_; }
    // The object whose destruction ends it, or nullptr.
    const GameObject* object() const { return object_; }

private:
    const void* key_ = nullptr;
    const GameObject* object_ = nullptr;
};

// Something attached to a scene object. Owned by its object.
class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const { return transform_; }

    // Called once when the component joins its object (after the whole tree, for templates).
    virtual void Awake() {}
    // Called once when the object is destroyed (end of frame), before the component is freed; it
    // may destroy or create objects (see GameObject).
    virtual void OnDestroy() {}
    // Called when the object's activeInHierarchy changes.
    virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // its object's, kept at hand
    int stepSlot_ = -1;               // a stepped behaviour's place in the scene's list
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

protected:
    // Whether the scene steps it (Start, then Update every frame). Behaviours that only have an
    // enabled state (the interface's graphics and buttons) answer false and cost a frame nothing;
    // a subclass of theirs with a Start or an Update answers true again. Asked once, when the
    // behaviour joins its object.
    virtual bool Steps() const { return true; }

private:
    friend class Scene;
    friend class GameObject;
    bool enabled_ = true;
    bool started_ = false;
};

}  // namespace engine
