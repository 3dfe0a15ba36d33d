/*
 * Keeps the object tree consistent: who is whose child, which objects are active, and where each
 * transform lies in the world. Setters store local values and WorldChanged marks the subtree
 * stale; a later query has Recompute refill the cache from the parent. Activity flows the same way
 * down, as RefreshActive combines an object's own flag with its parent's cached result and tells
 * the components only on a real change. SetParent touches both, so it relinks the tree first and
 * refreshes activity last.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <cstring>

#include "engine/Scene.h"
#include "engine/physics/Physics.h"

namespace engine {

// key_ keeps the very pointer given, so an object and its transform are different keys even though
// object_ is the same for both.
Owner::Owner(const GameObject* object) : key_(object), object_(object) {}
Owner::Owner(const Transform* transform)
    : key_(transform), object_(transform ? transform->gameObject() : nullptr) {}
Owner::Owner(const Component* component)
    : key_(component), object_(component ? component->gameObject() : nullptr) {}

// Callbacks follow the change in live state, not the flag. Enabling a behaviour on an inactive
// object fires nothing here; OnActiveChanged calls OnEnable once the object becomes active.
void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    bool wasLive = isActiveAndEnabled();
    enabled_ = value;
    if (value && gameObject()) gameObject()->scene().Wake(this);
    bool live = isActiveAndEnabled();
    if (live && !wasLive) OnEnable();
    if (!live && wasLive) OnDisable();
}

// A disabled behaviour hears nothing, which keeps OnEnable and OnDisable in pairs: it was not live
// before and is not live after.
void Behaviour::OnActiveChanged(bool activeInHierarchy) {
    if (!enabled_) return;
    if (activeInHierarchy) OnEnable();
    else OnDisable();
}

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

// The back pointers are set and the component is stored before Awake can run, so Awake may use its
// object and find itself with GetComponent. `raw` stays good after the move because only the
// owning pointer changes hands.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    raw->transform_ = &transform_;
    components_.push_back(std::move(component));
    if (auto* b = dynamic_cast<Behaviour*>(raw); b && b->Steps()) scene_.RegisterBehaviour(b);
    if (scene_.batching()) scene_.QueueAwake(raw);
    else raw->Awake();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    RefreshActive();
}

// The parent's cached flag must be up to date first, hence the walk from top to bottom. An
// unchanged result ends it, since nothing below can differ either: switching on a child of an
// inactive parent gives true && false, still false, and no callbacks.
void GameObject::RefreshActive() {
    Transform* p = transform_.parent_;
    bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Every component of the object is woken before the first one hears of the change.
    if (now)
        for (auto& c : components_) scene_.Wake(c.get());
    for (auto& c : components_) c->OnActiveChanged(now);
    for (Transform* child : transform_.children_) child->gameObject()->RefreshActive();
}

// ---- Transform ----

namespace {
// Bit for bit: writing the value a transform already has changes nothing of its world values,
// while 0 and -0 still count as different (they can give different world values).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// plain_ lets TransformPoint and InverseTransformPoint skip rotation and scale, so it must be
// refreshed after each write to localRotation_ or localScale_.
void Transform::NotePlain() {
    const Quat& q = localRotation_;
    plain_ = q.w == 1 && q.x == 0 && q.y == 0 && q.z == 0 && SameBits(localScale_, Vec3::One());
}

// Relies on a transform with a parent_ being listed in that parent's children_. It does not add
// the transform to the scene roots; SetParent does that.
void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    parent_ = nullptr;
    WorldChanged();
}

// Stopping at a stale transform is right only because everything below it is stale too: Recompute
// brings the parent up to date before the child. So worldVersion_ counts changes since the values
// were last read, not single writes.
void Transform::WorldChanged() {
    if (worldStale_) return;
    worldStale_ = true;
    ++worldVersion_;
    if (colliders_) Physics::Wake(*this);
    for (Transform* child : children_) child->WorldChanged();
}

// The same arithmetic as walking the parent chain on every query, so cached values are the very
// numbers an uncached query would give.
void Transform::Recompute() const {
    if (parent_) {
        const WorldValues& p = parent_->WorldNow();
        world_.position = parent_->TransformPoint(localPosition_);
        world_.rotation = p.rotation * localRotation_;
        world_.scale = engine::Scale(p.scale, localScale_);
    } else {
        world_ = {localPosition_, localRotation_, localScale_};
    }
    worldStale_ = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    if (SameBits(p, localPosition_)) return;
    localPosition_ = p;
    WorldChanged();
}

// localEuler_ is written before the early return, so new angles are kept even when they yield the
// quaternion already set.
void Transform::SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    Quat q = Quat::FromEuler(e);
    if (SameBits(q, localRotation_)) return;
    localRotation_ = q;
    NotePlain();
    WorldChanged();
}

void Transform::SetLocalRotation(Quat q) {
    bool same = SameBits(q, localRotation_);
    localRotation_ = q;
    localEuler_ = q.ToEuler();
    NotePlain();
    if (!same) WorldChanged();
}

void Transform::SetLocalScale(Vec3 s) {
    if (SameBits(s, localScale_)) return;
    localScale_ = s;
    NotePlain();
    WorldChanged();
}

// Without worldPositionStays the local values stay as they are, and the object moves to wherever
// they put it under the new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // would make a cycle
    // The world values have to be read before the links change, as they depend on the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    Vec3 worldScale = lossyScale();
    Scene& scene = gameObject_->scene();
    // A transform is listed either in its parent's children_ or in the scene roots, so it leaves
    // one list before joining the other.
    if (parent_) DetachFromParent();
    else scene.RemoveRoot(this);
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    else scene.AddRoot(this);
    // Needed for a former root; after DetachFromParent the transform is already stale and this
    // returns at once.
    WorldChanged();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
        // A world scale of 2 under a parent scale of 4 becomes a local 0.5. Where the parent's
        // scale is nearly zero, the world scale is taken as the local one instead of dividing.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : a; };
        SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    gameObject_->RefreshActive();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Each level takes the first live child of that name and never goes back to try a namesake. An
// empty path gives this transform itself, and "A/" gives the same as "A".
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject_->name() == name && !c->gameObject_->destroyed()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject_->scene().roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : gameObject_->scene().MutableRoots();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, when the list is one shorter: moving A in [A, B, C] to 5 leaves
    // [B, C], clamps to 2 and gives [B, C, A]. SetAsLastSibling relies on this.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    const auto& list = parent_ ? parent_->children_ : gameObject_->scene().roots();
    SetSiblingIndex(static_cast<int>(list.size()));
}

// A transform counts as a child of itself here.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

std::string Transform::Path() const {
    std::string path = gameObject_->name();
    for (const Transform* t = parent_; t; t = t->parent_) path = t->gameObject_->name() + "/" + path;
    return path;
}

// Scale, then rotation, then offset, then the same in the parent. Unrotated at position 10 with
// scale 2, a local 3 becomes 10 + 6 = 16.
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = plain_ && IsPlain(local) ? localPosition_ + local
                                    : localPosition_ + localRotation_.Rotate(engine::Scale(localScale_, local));
    // A point that lands on the origin (a collider's centre, a child at its parent's origin) is the
    // world position, already computed by this very walk up the chain: the same numbers, kept.
    if (SameBits(p, localPosition_)) return position();
    return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse, outermost parent first: 16 - 10 = 6, and 6 / 2 = 3. An axis
// with a scale of nearly zero gives 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = p - localPosition_;
    if (plain_ && IsPlain(p)) return p;  // dividing by a scale of one changes nothing either
    p = localRotation_.Inverse().Rotate(p);
    auto div = [](float a, float b) { return std::fabs(b) > 1e-9f ? a / b : 0.0f; };
    return {div(p.x, localScale_.x), div(p.y, localScale_.y), div(p.z, localScale_.z)};
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

// World rotation is parent * local, so the parent's inverse goes on the left.
void Transform::SetRotation(Quat world) {
    SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

}  // namespace engine
