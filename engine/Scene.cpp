#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {

namespace {
std::unique_ptr<Scene>& CurrentSlot() {
    static std::unique_ptr<Scene> scene;
    return scene;
}
}  // namespace

Scene& Scene::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<Scene>();
    return *slot;
}

void Scene::ResetCurrent() { CurrentSlot().reset(); }

Scene::~Scene() {
    tearingDown_ = true;
    behaviours_.clear();
    roots_.clear();
    // Children first is not needed: objects only hold raw pointers to each other.
    for (auto& o : objects_) {
        o->transform_.parent_ = nullptr;
        o->transform_.children_.clear();
    }
    objects_.clear();
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = owned.get();
    raw->id_ = nextId_++;
    objects_.push_back(std::move(owned));
    roots_.push_back(raw->transform());
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyed_ = true;
        for (Transform* c : o->transform_.children_) stack.push_back(c->gameObject());
    }
    anyDestroyed_ = true;
}

void Scene::FlushDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    // Callbacks first, while every pointer is still valid.
    for (auto& o : objects_)
        if (o->destroyed_)
            for (auto& c : o->components_) c->OnDestroy();
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* t = o->transform();
        if (t->parent_ && !t->parent_->gameObject()->destroyed_) t->DetachFromParent();
        else if (!t->parent_) RemoveRoot(t);
    }
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                     [](Behaviour* b) { return b->gameObject()->destroyed_; }),
                      behaviours_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; }),
                   objects_.end());
}

namespace {
GameObject* FindDepthFirst(Transform* t, std::string_view name, bool wantActive) {
    GameObject* o = t->gameObject();
    if (o->destroyed()) return nullptr;
    if (o->name() == name && o->activeInHierarchy() == wantActive) return o;
    for (Transform* c : t->children())
        if (GameObject* hit = FindDepthFirst(c, name, wantActive)) return hit;
    return nullptr;
}
}  // namespace

GameObject* Scene::FindByName(std::string_view name) const {
    for (bool wantActive : {true, false})
        for (Transform* root : roots_)
            if (GameObject* hit = FindDepthFirst(root, name, wantActive)) return hit;
    return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
    std::size_t slash = path.find('/');
    GameObject* first = FindByName(path.substr(0, slash));
    if (!first || slash == std::string_view::npos) return first;
    Transform* t = first->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

void Scene::UpdateBehaviours() {
    // Behaviours added during this pass wait for the next frame.
    const std::size_t count = behaviours_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (b->gameObject()->destroyed_ || !b->isActiveAndEnabled()) continue;
        try {
            if (!b->started_) {
                b->started_ = true;
                b->Start();
                if (b->gameObject()->destroyed_ || !b->isActiveAndEnabled()) continue;
            }
            b->Update();
        } catch (...) {
            // The other behaviours still step and the frame still commits.
            LogException("a behaviour of " + b->gameObject()->name());
        }
    }
}

void Scene::RegisterBehaviour(Behaviour* b) { behaviours_.push_back(b); }

void Scene::AddRoot(Transform* t) { roots_.push_back(t); }

void Scene::RemoveRoot(Transform* t) {
    auto it = std::find(roots_.begin(), roots_.end(), t);
    if (it != roots_.end()) roots_.erase(it);
}

void Scene::QueueAwake(Component* c) { pendingAwake_.push_back(c); }

void Scene::EndBatch() {
    if (--batchDepth_ > 0) return;
    std::vector<Component*> pending;
    pending.swap(pendingAwake_);
    for (Component* c : pending) c->Awake();
}

}  // namespace engine
