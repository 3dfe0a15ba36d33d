#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {
// Never destroyed by the runtime: at exit its objects' destructors would run in no defined order
// with the state they use. EndWorld tears the scene down while all of that still exists.
std::unique_ptr<Scene>& CurrentSlot() {
    static auto* scene = new std::unique_ptr<Scene>;
    return *scene;
}
}  // namespace

Scene& Scene::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<Scene>();
    return *slot;
}

void Scene::ResetCurrent() { CurrentSlot().reset(); }

Scene::~Scene() {
    // What the objects own ends before they go; no callbacks run.
    auto inThisScene = [this](const GameObject& o) { return &o.scene_ == this; };
    Routines::EndOwned(inThisScene);
    Tween::EndOwned(inThisScene);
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
        if (o->destroyed_) continue;
        o->destroyed_ = true;
        if (o->transform_.colliders_) Physics::Wake(o->transform_);
        for (Transform* c : o->transform_.children_) stack.push_back(c->gameObject());
    }
    anyDestroyed_ = true;
}

void Scene::FlushDestroyed() {
    if (!anyDestroyed_) return;
    // OnDestroy may destroy more objects and create new ones (objects_ grows, so it is walked by
    // index); passes repeat until one destroys nothing new, so all of it ends in this frame.
    do {
        anyDestroyed_ = false;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            if (!o->destroyed_ || o->destroyNotified_) continue;
            o->destroyNotified_ = true;
            for (std::size_t k = 0; k < o->components_.size(); ++k) {
                try {
                    o->components_[k]->OnDestroy();
                } catch (...) {
                    LogException("OnDestroy of " + o->name());
                }
            }
        }
        // A child given to a destroyed object after it was marked goes with it.
        for (const auto& o : objects_)
            if (o->destroyed_)
                for (Transform* c : o->transform_.children_) Destroy(c->gameObject());
    } while (anyDestroyed_);
    // What they own ends before they are freed, so nothing steps them afterwards.
    auto destroyed = [](const GameObject& o) { return o.destroyed_; };
    Routines::EndOwned(destroyed);
    Tween::EndOwned(destroyed);
    for (auto& o : objects_) {
        if (!o->destroyed_) continue;
        Transform* t = o->transform();
        if (t->parent_ && !t->parent_->gameObject()->destroyed_) t->DetachFromParent();
        else if (!t->parent_) RemoveRoot(t);
    }
    behaviours_.erase(std::remove_if(behaviours_.begin(), behaviours_.end(),
                                     [](const Stepped& s) { return s.object->destroyed_; }),
                      behaviours_.end());
    for (std::size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i].behaviour->stepSlot_ = static_cast<int>(i);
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
        if (!behaviours_[i].awake) continue;
        Behaviour* b = behaviours_[i].behaviour;
        const GameObject* o = behaviours_[i].object;
        if (!o->activeInHierarchy_ || o->destroyed_ || !b->enabled_) {
            behaviours_[i].awake = false;
            continue;
        }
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

void Scene::RegisterBehaviour(Behaviour* b) {
    b->stepSlot_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back({b, b->gameObject(), true});
}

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
