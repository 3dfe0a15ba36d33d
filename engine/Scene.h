#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// Owns every scene object, keeps the roots in order and steps the behaviours. How objects end is
// a rule written in GameObject.h.
class Scene {
public:
    static Scene& Current();
    // Tears the current scene down: every object is freed and what it owns ends, without OnDestroy
    // (tests; ResetWorld).
    static void ResetCurrent();

    Scene() = default;
    ~Scene();

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Marks the object and its subtree destroyed now; they are freed at the end of the frame.
    void Destroy(GameObject* object);
    // Frame step 7: calls OnDestroy, ends what destroyed objects own and frees them.
    void FlushDestroyed();

    const std::vector<Transform*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }

    // The first object with that name: active ones first (depth-first from the roots), then inactive.
    GameObject* FindByName(std::string_view name) const;
    // First segment names an object anywhere (as FindByName); the rest is a child path below it.
    GameObject* FindPath(std::string_view path) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* root : roots_)
            if (T* t = root->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // Frame step: Update of every active, enabled behaviour in creation order.
    void UpdateBehaviours();

    // Called by objects and components.
    void RegisterBehaviour(Behaviour* b);
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);
    std::vector<Transform*>& MutableRoots() { return roots_; }
    // While a template is being built, Awake calls wait until the whole tree exists.
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    void QueueAwake(Component* c);
    bool batching() const { return batchDepth_ > 0; }

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Component*> pendingAwake_;
    int batchDepth_ = 0;
    bool anyDestroyed_ = false;
    uint64_t nextId_ = 1;
    friend class GameObject;
};

}  // namespace engine
