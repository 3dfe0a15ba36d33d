#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Scene;

// A named node of the scene with a transform and components, owned by the Scene.
//
// Lifetime, a rule of the engine:
// - Scene::Destroy marks the object and its subtree destroyed at once; they are freed at the end
//   of the frame (frame step 7), and pointers to them stay valid until then.
// - At the end of the frame each component of every destroyed object gets OnDestroy exactly
//   once. Objects destroyed by those calls, and children given to a destroyed object after it was
//   marked, are flushed in the same frame; objects those calls create outside it survive.
// - Then, before the object is freed, what belongs to it ends, without end callbacks: the tweens
//   whose target and the routines whose owner is the object, its transform or one of its
//   components (see Owner; Tween::LocalMove and Tween::Scale target the transform they move).
// - Tearing a whole scene down (Scene::ResetCurrent, EndWorld, ResetWorld) ends what belongs to
//   its objects in the same way, but calls no OnDestroy.
class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Where activeInHierarchy changes, the components of this object and its descendants hear it
    // at once (OnActiveChanged; OnEnable / OnDisable of enabled behaviours). Awake does not wait
    // for activation: it ran when the component was added.
    void SetActive(bool value);

    Transform* transform() { return &transform_; }
    const Transform* transform() const { return &transform_; }
    Scene& scene() const { return scene_; }
    // Marked by Scene::Destroy; still valid until the end of the frame.
    bool destroyed() const { return destroyed_; }
    // Unique within its scene, in creation order.
    uint64_t id() const { return id_; }

    // Adds a T built from `args`. Its Awake runs before this returns, or, while a template is being
    // built, once the whole tree exists. A Behaviour's Start runs before its first Update.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // The first component that is a T, or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object's T, else the first T found depth-first below it.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Appends every T of this object and its descendants, depth-first.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    void RefreshActive();

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool destroyNotified_ = false;  // its OnDestroy calls have run
    uint64_t id_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Asked of every behaviour every frame: kept where it inlines.
inline bool Behaviour::isActiveAndEnabled() const {
    const GameObject* o = gameObject();
    return enabled_ && o && o->activeInHierarchy();
}

}  // namespace engine
