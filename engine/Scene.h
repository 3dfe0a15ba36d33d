#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Engine;
struct Template;

// Owns every scene object, keeps the roots in order and steps the behaviours. How objects end is
// a rule written in GameObject.h.
class Scene {
public:
    // The scene objects live in; made on first use.
    static Scene& Current();
    // Tears the current scene down: every object is freed and what it owns ends, without OnDestroy
    // (tests; EndWorld).
    static void ResetCurrent();

    Scene() = default;
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // A new active object with only its transform, the last child of `parent` (nullptr: the last
    // scene root), at the parent's origin. Behaviours added to it first update in the next
    // behaviour step that is not already under way.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Marks the object and its subtree destroyed now; they are freed at the end of the frame.
    void Destroy(GameObject* object);

    // The roots in order, destroyed ones included until the end of the frame.
    const std::vector<Transform*>& roots() const { return roots_; }
    // Objects alive or destroyed this frame.
    std::size_t objectCount() const { return objects_.size(); }

    // The first object with that name: active ones first (depth-first from the roots), then inactive.
    GameObject* FindByName(std::string_view name) const;
    // First segment names an object anywhere (as FindByName); the rest is a child path below it.
    GameObject* FindPath(std::string_view path) const;
    // The first T below the roots, depth-first.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* root : roots_)
            if (T* t = root->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

private:
    // The frame loop's steps.
    friend class Engine;
    // Frame step 4: Start, then Update, of every active, enabled behaviour in creation order.
    void UpdateBehaviours();
    // Frame step 7: calls OnDestroy, ends what destroyed objects own and frees them.
    void FlushDestroyed();

    // Plumbing of objects, transforms and template building.
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    friend GameObject* Instantiate(const Template& tmpl, Transform* parent);
    void RegisterBehaviour(Behaviour* b);
    // The component may step from now on (its object was activated, or it was enabled).
    void Wake(const Component* c) {
        if (c->stepSlot_ >= 0) behaviours_[static_cast<std::size_t>(c->stepSlot_)].awake = true;
    }
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);
    std::vector<Transform*>& MutableRoots() { return roots_; }
    // While a template is being built, Awake calls wait until the whole tree exists.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    void QueueAwake(Component* c);
    bool batching() const { return batchDepth_ > 0; }

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    // The stepped behaviours in creation order, each with its object: a frame looks at every one,
    // pooled and idle ones included, and reads no more than it must.
    // `awake` is false once the behaviour was found inactive or disabled, until its object is
    // activated or it is enabled again: a frame passes over the idle ones reading only this list.
    struct Stepped {
        Behaviour* behaviour;
        GameObject* object;
        bool awake;
    };
    std::vector<Stepped> behaviours_;
    std::vector<Component*> pendingAwake_;
    int batchDepth_ = 0;
    bool anyDestroyed_ = false;
    uint64_t nextId_ = 1;
};

}  // namespace engine
