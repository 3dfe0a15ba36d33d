#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TriggerProxy.h"

namespace engine {

namespace {

constexpr Vec3 kDefaultGravity{0, -9.81f, 0};
// Steps a body must lie still before it sleeps.
constexpr int kSleepFrames = 8;

struct Pair {
    uint64_t a, b;  // collider ids, a < b
    Collider* ca;
    Collider* cb;
};

bool PairLess(const Pair& x, const Pair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }

struct BodyEntry {
    float depth;  // how far along gravity the body lies: deeper bodies move first
    Rigidbody* body;
    Bounds box;
    bool hasBox;
};

// A live collider's extent along the broad phase's axis. Small, since moving items pass each
// other in the list every step.
struct SweepEntry {
    float min, max;
    float reach;         // the largest max of this entry and all before it
    bool trigger;        // the collider's, as of its box
    Bounds box;          // the collider's, beside it: a query reads no collider it does not meet
    Collider* collider;  // nullptr once it left, until the list is next brought up to date
};

struct World {
    std::vector<Collider*> colliders;  // registration order; nullptr until compacted
    // Beside each collider: whether the step must look at it (new, woken, or changed in the last
    // step). A step passes over the others, reading only this: most are pooled items put away or
    // live ones that did not move, and they keep their shape and overlaps.
    std::vector<uint8_t> awake;
    std::vector<Rigidbody*> bodies;
    bool collidersDirty = false;
    bool bodiesDirty = false;
    std::size_t colliderCount = 0;
    std::size_t bodyCount = 0;
    // The overlaps that began in this step, to report. Those that go on are kept by the colliders
    // themselves (Collider::touching_).
    std::vector<Pair> entered;
    // The live colliders whose shape, trigger flag or liveness changed in this step.
    std::vector<Collider*> changed;
    // Where solid colliders were or are now that moved, appeared or went away: sleeping bodies
    // touching one of these wake up.
    std::vector<Bounds> wakeRegions;
    std::vector<BodyEntry> order;
    // The live solid colliders while bodies move, kept current as they move; those within reach
    // of the body being moved; sleeping bodies and their boxes.
    std::vector<std::pair<Bounds, const Collider*>> solids;
    std::vector<const Collider*> nearby;
    std::vector<std::pair<Rigidbody*, Bounds>> sleepers;
    std::vector<Bounds> nearRegions;
    // The broad phase: every live collider's extent along one axis, sorted by where it begins,
    // kept from step to step; whether entries were dropped since.
    std::vector<SweepEntry> sweep;
    int sweepAxis = 0;
    bool sweepHoles = false;
    // Colliders that came or went since the axis was last chosen.
    std::size_t sweepTurnover = 0;
    uint64_t nextId = 1;
    Vec3 gravity = kDefaultGravity;
};

// Never freed: colliders and bodies unregister from their destructors, which may run during
// static destruction at exit.
World& W() {
    static World* world = new World;
    return *world;
}

float Comp(Vec3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
void SetComp(Vec3& v, int i, float value) { (i == 0 ? v.x : (i == 1 ? v.y : v.z)) = value; }

float Extent(const Bounds& b) {
    Vec3 s = b.size();
    return std::max({s.x, s.y, s.z});
}

// Contact tolerance, relative to the body's size so that bodies in canvas units behave like
// bodies in world units.
float Slop(const Bounds& box) { return 1e-4f * (1.0f + Extent(box)); }

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Collider::isActiveAndEnabled, inlined for the walk over every collider each step.
bool Takes(const Collider* c) {
    const GameObject* o = c->gameObject();
    return c->enabled() && o && !o->destroyed() && o->activeInHierarchy();
}

bool IsOwnCollider(const Collider* c, const GameObject* body) {
    return c->gameObject() == body || c->transform()->IsChildOf(body->transform());
}

}  // namespace

// The step's stages; a friend of Collider and Rigidbody.
struct PhysicsInternals {
    static void Compact(World& w);
    static bool BodyBox(const Rigidbody* b, Bounds& out);
    static void RefreshColliders(World& w);
    static void WakeSleepers(World& w);
    static void MoveBodies(World& w, float dt);
    static void GatherNearby(World& w, const Bounds& box, Vec3 delta, float slop);
    static float Sweep(World& w, const GameObject* self, const Bounds& box, int axis, float d, float slop);
    static float Lift(World& w, const GameObject* self, const Bounds& box, int axis, float down, float slop);
    static void FindEntries(World& w);
    static void Deliver(Collider& self, Collider& other);
    static void RefreshCollider(Collider* c);

    // What is kept between steps: each collider's world shape until its transform or a size of it
    // changes, its overlaps, and the broad phase's sorted list.
    static bool ShapeStale(const Collider& c);
    static WorldShape ReadShape(Collider& c);
    static void MarkChanged(World& w, Collider* c);
    static void Leave(World& w, Collider* c);
    static bool Touching(const Collider& c, const Collider& o);
    static bool IsPaired(const Collider* c, const Collider* o);
    static void AddPair(Collider* c, Collider* o);
    static void RemovePair(Collider* c, Collider* o);
    static void UpdateSweep(World& w);
    static bool ChooseSweepAxis(World& w);
    static void FindNewPairs(World& w, Collider* c);
};

// ---- registration ----

void Physics::Register(Collider* c) {
    if (c->slot_ >= 0) return;
    World& w = W();
    c->id_ = w.nextId++;
    c->slot_ = static_cast<int>(w.colliders.size());
    c->live_ = false;
    c->changed_ = false;
    c->shapeStale_ = true;
    w.colliders.push_back(c);
    w.awake.push_back(1);
    ++w.colliderCount;
    Transform* t = c->transform();
    c->nextOnObject_ = t->colliders_;
    t->colliders_ = c;
}

void Physics::Unregister(Collider* c) {
    if (c->slot_ < 0) return;
    World& w = W();
    if (c->live_ && !c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
    w.colliders[static_cast<std::size_t>(c->slot_)] = nullptr;
    w.awake[static_cast<std::size_t>(c->slot_)] = 0;
    c->slot_ = -1;
    c->live_ = false;
    w.collidersDirty = true;
    --w.colliderCount;
    for (Collider** link = &c->transform()->colliders_; *link; link = &(*link)->nextOnObject_)
        if (*link == c) {
            *link = c->nextOnObject_;
            break;
        }
    c->nextOnObject_ = nullptr;
    // Its overlaps end with it; this also keeps freed colliders out of what is kept between steps.
    PhysicsInternals::Leave(w, c);
}

void Physics::Forget(Collider* c) {
    if (c->slot_ < 0 || !c->live_) return;
    World& w = W();
    if (!c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
    c->live_ = false;
    PhysicsInternals::Leave(w, c);
}

void Physics::Wake(Collider* c) {
    if (c->slot_ >= 0) W().awake[static_cast<std::size_t>(c->slot_)] = 1;
}

void Physics::Wake(const Transform& t) {
    std::vector<uint8_t>& awake = W().awake;
    for (Collider* c = t.colliders_; c; c = c->nextOnObject_) awake[static_cast<std::size_t>(c->slot_)] = 1;
}

void Physics::Register(Rigidbody* b) {
    if (b->slot_ >= 0) return;
    World& w = W();
    b->slot_ = static_cast<int>(w.bodies.size());
    w.bodies.push_back(b);
    ++w.bodyCount;
}

void Physics::Unregister(Rigidbody* b) {
    if (b->slot_ < 0) return;
    World& w = W();
    w.bodies[static_cast<std::size_t>(b->slot_)] = nullptr;
    b->slot_ = -1;
    w.bodiesDirty = true;
    --w.bodyCount;
}

std::size_t Physics::colliderCount() { return W().colliderCount; }
std::size_t Physics::bodyCount() { return W().bodyCount; }
Vec3 Physics::gravity() { return W().gravity; }
void Physics::SetGravity(Vec3 value) {
    World& w = W();
    w.gravity = value;
    for (Rigidbody* b : w.bodies)
        if (b) b->WakeUp();
}

void Physics::Reset() {
    World& w = W();
    for (Collider* c : w.colliders)
        if (c) {
            c->slot_ = -1;
            c->live_ = false;
            c->changed_ = false;
            c->sweepIndex_ = -1;
            c->touching_.clear();
            c->transform()->colliders_ = nullptr;
            c->nextOnObject_ = nullptr;
        }
    for (Rigidbody* b : w.bodies)
        if (b) b->slot_ = -1;
    w.colliders.clear();
    w.awake.clear();
    w.bodies.clear();
    w.collidersDirty = w.bodiesDirty = false;
    w.colliderCount = w.bodyCount = 0;
    w.entered.clear();
    w.changed.clear();
    w.wakeRegions.clear();
    w.order.clear();
    w.sweep.clear();
    w.sweepAxis = 0;
    w.sweepHoles = false;
    w.sweepTurnover = 0;
    w.solids.clear();
    w.nearby.clear();
    w.sleepers.clear();
    w.nearRegions.clear();
    w.gravity = kDefaultGravity;
}

// ---- the step ----

namespace {

// Re-reads the shapes of every collider at or below `t` after its body moved.
void RefreshSubtree(Transform* t);

}  // namespace

namespace {
void RefreshSubtree(Transform* t) {
    for (const auto& comp : t->gameObject()->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get())) PhysicsInternals::RefreshCollider(c);
    for (Transform* child : t->children()) RefreshSubtree(child);
}
}  // namespace

void PhysicsInternals::Compact(World& w) {
    if (w.collidersDirty) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < w.colliders.size(); ++i) {
            if (!w.colliders[i]) continue;
            w.colliders[kept] = w.colliders[i];
            w.awake[kept] = w.awake[i];
            w.colliders[kept]->slot_ = static_cast<int>(kept);
            ++kept;
        }
        w.colliders.resize(kept);
        w.awake.resize(kept);
        w.collidersDirty = false;
    }
    if (w.bodiesDirty) {
        w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), nullptr), w.bodies.end());
        for (std::size_t i = 0; i < w.bodies.size(); ++i) w.bodies[i]->slot_ = static_cast<int>(i);
        w.bodiesDirty = false;
    }
}

// The box around the live solid colliders on the body's own object, as last refreshed.
bool PhysicsInternals::BodyBox(const Rigidbody* b, Bounds& out) {
    bool any = false;
    for (const auto& comp : b->gameObject()->components()) {
        auto* c = dynamic_cast<const Collider*>(comp.get());
        if (!c || c->slot_ < 0 || !c->live_ || c->cachedTrigger_) continue;
        if (!any) out = c->cached_.bounds;
        else out.Encapsulate(c->cached_.bounds);
        any = true;
    }
    return any;
}

void PhysicsInternals::RefreshCollider(Collider* c) {
    if (c->slot_ < 0 || !c->live_) return;
    c->cached_ = ReadShape(*c);
    MarkChanged(W(), c);
    std::vector<std::pair<Bounds, const Collider*>>& solids = W().solids;
    if (c->solidIndex_ >= 0 && static_cast<std::size_t>(c->solidIndex_) < solids.size() &&
        solids[static_cast<std::size_t>(c->solidIndex_)].second == c)
        solids[static_cast<std::size_t>(c->solidIndex_)].first = c->cached_.bounds;
}

void PhysicsInternals::RefreshColliders(World& w) {
    for (std::size_t i = 0; i < w.colliders.size(); ++i) {
        if (!w.awake[i]) continue;
        Collider* c = w.colliders[i];
        if (!Takes(c)) {
            if (c->live_) {
                if (!c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
                c->live_ = false;
                Leave(w, c);
            }
            w.awake[i] = 0;
            continue;
        }
        // Nothing it depends on changed: its shape is the one kept.
        const bool stale = !c->live_ || ShapeStale(*c);
        if (!stale && c->isTrigger_ == c->cachedTrigger_) {
            // Nothing happened to it: it is passed over until its object moves or changes.
            w.awake[i] = 0;
            continue;
        }
        WorldShape s = stale ? ReadShape(*c) : c->cached_;
        bool changed = !c->live_ || !(s == c->cached_) || c->isTrigger_ != c->cachedTrigger_;
        if (changed) {
            if (c->live_ && !c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
            if (!c->isTrigger_) w.wakeRegions.push_back(s.bounds);
            MarkChanged(w, c);
        }
        c->cached_ = s;
        c->cachedTrigger_ = c->isTrigger_;
        c->live_ = true;
    }
}

void PhysicsInternals::WakeSleepers(World& w) {
    if (w.wakeRegions.empty()) return;
    // Most of what moves is nowhere near a sleeper: test each region against all of them at once
    // first.
    w.sleepers.clear();
    Bounds all{};
    float widest = 0;
    for (Rigidbody* b : w.bodies) {
        if (!b->sleeping_ || !b->isActive()) continue;
        Bounds box;
        if (!PhysicsInternals::BodyBox(b, box)) continue;
        if (w.sleepers.empty()) all = box;
        else all.Encapsulate(box);
        widest = std::max(widest, Slop(box) * 10);
        w.sleepers.emplace_back(b, box);
    }
    w.nearRegions.clear();
    for (const Bounds& r : w.wakeRegions)
        if (!w.sleepers.empty() && all.Touches(r, widest)) w.nearRegions.push_back(r);
    for (auto& [b, box] : w.sleepers) {
        float margin = Slop(box) * 10;
        for (const Bounds& r : w.nearRegions)
            if (box.Touches(r, margin)) {
                b->WakeUp();
                break;
            }
    }
    w.wakeRegions.clear();
}

// The live solid colliders that a body's box can meet on its way by `delta` this step.
void PhysicsInternals::GatherNearby(World& w, const Bounds& box, Vec3 delta, float slop) {
    Vec3 grow = Vec3{std::fabs(delta.x), std::fabs(delta.y), std::fabs(delta.z)} + Vec3{slop, slop, slop};
    const Bounds reach{box.min - grow, box.max + grow};
    w.nearby.clear();
    for (const auto& [bounds, c] : w.solids)
        if (reach.Touches(bounds, 0)) w.nearby.push_back(c);
}

float PhysicsInternals::Sweep(World& w, const GameObject* self, const Bounds& box, int axis, float d, float slop) {
    const int k1 = (axis + 1) % 3, k2 = (axis + 2) % 3;
    for (const Collider* c : w.nearby) {
        const Bounds& o = c->cached_.bounds;
        // Only what lies across the path counts: neighbours that merely touch the sides do not.
        if (!(Comp(box.min, k1) + slop < Comp(o.max, k1) && Comp(o.min, k1) + slop < Comp(box.max, k1))) continue;
        if (!(Comp(box.min, k2) + slop < Comp(o.max, k2) && Comp(o.min, k2) + slop < Comp(box.max, k2))) continue;
        if (d < 0) {
            float top = Comp(o.max, axis), bottom = Comp(box.min, axis);
            if (top > bottom + slop) continue;  // not below (or already overlapping): ignore
            float gap = std::max(0.0f, bottom - top);
            if (gap < -d && !IsOwnCollider(c, self)) d = -gap;
        } else {
            float bottom = Comp(o.min, axis), top = Comp(box.max, axis);
            if (bottom < top - slop) continue;
            float gap = std::max(0.0f, bottom - top);
            if (gap < d && !IsOwnCollider(c, self)) d = gap;
        }
    }
    return d;
}

// A body found inside a solid below it (two items dropped at one spot, one released into the
// floor) would otherwise sink through it: it is lifted out onto its top, against gravity. Only
// overlaps that are shallowest along gravity count, so a body pressed into a wall's side is left
// alone; a body is never pushed down or sideways. `down` is the sign of gravity along `axis`.
float PhysicsInternals::Lift(World& w, const GameObject* self, const Bounds& box, int axis, float down, float slop) {
    float lift = 0;
    const float depth = Comp(box.center(), axis) * down;
    for (const Collider* c : w.nearby) {
        const Bounds& o = c->cached_.bounds;
        float pen[3];
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            pen[k] = std::min(Comp(box.max, k), Comp(o.max, k)) - std::max(Comp(box.min, k), Comp(o.min, k));
            inside = pen[k] > slop;
        }
        if (!inside || pen[axis] > pen[(axis + 1) % 3] || pen[axis] > pen[(axis + 2) % 3]) continue;
        if (IsOwnCollider(c, self)) continue;
        // Of two at the same height, the older one stays and the newer one goes on top.
        float otherDepth = Comp(o.center(), axis) * down;
        bool below = otherDepth > depth || (otherDepth == depth && c->gameObject()->id() < self->id());
        if (!below) continue;
        float need = down < 0 ? Comp(o.max, axis) - Comp(box.min, axis) : Comp(o.min, axis) - Comp(box.max, axis);
        if (std::fabs(need) > std::fabs(lift)) lift = need;
    }
    return lift;
}

void PhysicsInternals::MoveBodies(World& w, float dt) {
    if (dt <= 0) return;
    const Vec3 down = w.gravity.Normalized();
    // The world axis gravity mostly pulls along, for lifting bodies out of what lies below them.
    int gravityAxis = -1;
    float gravitySign = 0, strongest = 0;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(Comp(w.gravity, k)) > strongest) {
            strongest = std::fabs(Comp(w.gravity, k));
            gravityAxis = k;
            gravitySign = Comp(w.gravity, k) < 0 ? -1.0f : 1.0f;
        }
    w.order.clear();
    for (Rigidbody* b : w.bodies) {
        if (b->isKinematic_ || b->sleeping_ || !b->isActive()) continue;
        BodyEntry e{0, b, {}, false};
        e.hasBox = BodyBox(b, e.box);
        e.depth = Dot(e.hasBox ? e.box.center() : b->transform()->position(), down);
        w.order.push_back(e);
    }
    // Deepest first, so a falling stack settles from the bottom up within one step.
    std::sort(w.order.begin(), w.order.end(),
              [](const BodyEntry& x, const BodyEntry& y) { return x.depth > y.depth; });
    w.solids.clear();
    if (!w.order.empty())
        for (Collider* c : w.colliders) {
            c->solidIndex_ = -1;
            if (!c->live_ || c->cachedTrigger_) continue;
            c->solidIndex_ = static_cast<int>(w.solids.size());
            w.solids.emplace_back(c->cached_.bounds, c);
        }
    for (BodyEntry& e : w.order) {
        Rigidbody* b = e.body;
        if (b->useGravity_) b->velocity_ += w.gravity * (b->gravityScale_ * dt);
        Vec3 delta = b->velocity_ * dt;
        float slop = e.hasBox ? Slop(e.box) : 1e-4f;
        if (e.hasBox) {
            Bounds box = e.box;
            Vec3 shift{};
            GatherNearby(w, box, delta, slop);
            // Only falling bodies: one held up by code (dragged, gravity off) is left where it is put.
            if (gravityAxis >= 0 && b->useGravity_ && b->gravityScale_ > 0) {
                float up = Lift(w, b->gameObject(), box, gravityAxis, gravitySign, slop);
                if (up != 0) {
                    SetComp(shift, gravityAxis, up);
                    box.min += shift;
                    box.max += shift;
                    GatherNearby(w, box, delta, slop);
                }
            }
            for (int axis : {1, 0, 2}) {
                float d = Comp(delta, axis);
                if (d == 0) continue;
                float allowed = Sweep(w, b->gameObject(), box, axis, d, slop);
                if (allowed != d) SetComp(b->velocity_, axis, 0);
                SetComp(delta, axis, allowed);
                SetComp(box.min, axis, Comp(box.min, axis) + allowed);
                SetComp(box.max, axis, Comp(box.max, axis) + allowed);
            }
            delta += shift;
        }
        float moved = delta.Length();
        if (moved > 0) {
            Transform* t = b->transform();
            t->SetPosition(t->position() + delta);
            if (e.hasBox) w.wakeRegions.push_back(e.box);
            RefreshSubtree(t);
        }
        if (moved <= slop * 0.1f && b->velocity_.SqrLength() < 1e-12f) {
            if (++b->restFrames_ >= kSleepFrames) b->sleeping_ = true;
        } else {
            b->restFrames_ = 0;
        }
    }
    w.solids.clear();
}

// Overlaps that went on are kept; those of the colliders that changed are tested again, and
// only those colliders are looked up in the broad phase for new ones.
void PhysicsInternals::FindEntries(World& w) {
    w.entered.clear();
    UpdateSweep(w);
    for (Collider* c : w.changed) {
        if (!c->live_) continue;
        for (std::size_t i = c->touching_.size(); i-- > 0;) {
            Collider* o = c->touching_[i];
            if (!Touching(*c, *o)) RemovePair(c, o);
        }
        FindNewPairs(w, c);
    }
    for (Collider* c : w.changed) c->changed_ = false;
    w.changed.clear();
    // Reported in the order of the colliders' registration, whatever order they were found in.
    std::sort(w.entered.begin(), w.entered.end(), PairLess);
}

void PhysicsInternals::Deliver(Collider& self, Collider& other) {
    if (!Takes(&self) || !Takes(&other)) return;
    GameObject* o = self.gameObject();
    // By index: a callback may add components to its own object. TriggerProxy is final, so its
    // type is matched exactly.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (typeid(*c) != typeid(TriggerProxy)) continue;
        auto* proxy = static_cast<TriggerProxy*>(c);
        if (!proxy->onTriggerEnter) continue;
        // A copy: the callback may replace itself (a pooled object set up again).
        auto callback = proxy->onTriggerEnter;
        try {
            callback(self, other);
        } catch (...) {
            LogException("the trigger callback of " + o->name());
        }
        if (!Takes(&self) || !Takes(&other)) return;
    }
}

// ---- kept between steps ----

bool PhysicsInternals::ShapeStale(const Collider& c) {
    return c.shapeStale_ || c.transform()->worldVersion() != c.seenVersion_;
}

WorldShape PhysicsInternals::ReadShape(Collider& c) {
    const Transform* t = c.transform();
    const Quat rotation = t->rotation();
    const Vec3 scale = t->lossyScale();
    WorldShape s;
    if (c.live_ && !c.shapeStale_ && SameBits(rotation, c.builtRotation_) && SameBits(scale, c.builtScale_)) {
        // Only moved (an item on a belt or a path): the kept shape around its new centre.
        s = c.cached_;
        s.MoveTo(t->TransformPoint(c.center_));
    } else {
        s = c.BuildShape(t->TransformPoint(c.center_), rotation, scale);
        c.builtRotation_ = rotation;
        c.builtScale_ = scale;
    }
    // Read after the shape: that query brought the transform's world values up to date.
    c.seenVersion_ = t->worldVersion();
    c.shapeStale_ = false;
    return s;
}

void PhysicsInternals::MarkChanged(World& w, Collider* c) {
    if (c->changed_) return;
    c->changed_ = true;
    w.changed.push_back(c);
}

// The collider is no longer live: its overlaps end and the broad phase drops it.
void PhysicsInternals::Leave(World& w, Collider* c) {
    for (Collider* o : c->touching_) o->touching_.erase(std::find(o->touching_.begin(), o->touching_.end(), c));
    c->touching_.clear();
    if (c->sweepIndex_ >= 0) {
        w.sweep[static_cast<std::size_t>(c->sweepIndex_)].collider = nullptr;
        c->sweepIndex_ = -1;
        w.sweepHoles = true;
        ++w.sweepTurnover;
    }
    if (c->changed_) {
        w.changed.erase(std::find(w.changed.begin(), w.changed.end(), c));
        c->changed_ = false;
    }
}

// Whether the two live colliders' overlap is one to report (at least one a trigger).
bool PhysicsInternals::Touching(const Collider& c, const Collider& o) {
    if (!c.cachedTrigger_ && !o.cachedTrigger_) return false;
    if (c.gameObject() == o.gameObject()) return false;
    if (!ShapesOverlap(c.cached_, o.cached_)) return false;
    // Parts of one object do not enter each other.
    return !c.transform()->IsChildOf(o.transform()) && !o.transform()->IsChildOf(c.transform());
}

bool PhysicsInternals::IsPaired(const Collider* c, const Collider* o) {
    return std::find(c->touching_.begin(), c->touching_.end(), o) != c->touching_.end();
}

void PhysicsInternals::AddPair(Collider* c, Collider* o) {
    c->touching_.push_back(o);
    o->touching_.push_back(c);
}

void PhysicsInternals::RemovePair(Collider* c, Collider* o) {
    c->touching_.erase(std::find(c->touching_.begin(), c->touching_.end(), o));
    o->touching_.erase(std::find(o->touching_.begin(), o->touching_.end(), c));
}

namespace {

void SetExtent(SweepEntry& e, const Bounds& b, int axis) {
    e.box = b;
    e.min = Comp(b.min, axis);
    e.max = Comp(b.max, axis);
    // A shape that is not a number meets nothing: kept at the far end, out of every query's way.
    if (!(e.min <= e.max)) e.min = e.max = std::numeric_limits<float>::infinity();
}

bool MinLess(const SweepEntry& x, const SweepEntry& y) { return x.min < y.min; }

}  // namespace

// Brings the broad phase's list up to date with the colliders that changed, came or left. It stays
// nearly sorted from one step to the next, so an insertion sort restores it at little cost.
void PhysicsInternals::UpdateSweep(World& w) {
    if (w.changed.empty() && !w.sweepHoles) return;
    std::vector<SweepEntry>& list = w.sweep;
    std::size_t moved = 0;
    // Entries before `first` kept their place and extent: their reach and indices stand.
    std::size_t first = list.size();
    // The changed colliders already listed take their new extents where they stand...
    for (Collider* c : w.changed) {
        if (!c->live_ || c->sweepIndex_ < 0) continue;
        const auto at = static_cast<std::size_t>(c->sweepIndex_);
        SetExtent(list[at], c->cached_.bounds, w.sweepAxis);
        list[at].trigger = c->cachedTrigger_;
        first = std::min(first, at);
        ++moved;
    }
    // ... before the entries of colliders that left are dropped: what follows the first of them
    // moves up, and gets its index anew below with its reach.
    if (w.sweepHoles) {
        const auto left = [](const SweepEntry& e) { return !e.collider; };
        const auto hole = std::find_if(list.begin(), list.end(), left);
        first = std::min(first, static_cast<std::size_t>(hole - list.begin()));
        list.erase(std::remove_if(hole, list.end(), left), list.end());
        w.sweepHoles = false;
    }
    // Newcomers join at the end and are sorted in.
    for (Collider* c : w.changed) {
        if (!c->live_ || c->sweepIndex_ >= 0) continue;
        c->sweepIndex_ = static_cast<int>(list.size());
        list.push_back({0, 0, 0, false, {}, c});
        SetExtent(list.back(), c->cached_.bounds, w.sweepAxis);
        list.back().trigger = c->cachedTrigger_;
        first = std::min(first, list.size() - 1);
        ++moved;
        ++w.sweepTurnover;
    }
    // Pooled items come and go every few steps; the axis is looked at again once a good part of
    // the list (or the first few of a new one) has. It only speeds the search: the overlaps found
    // are the same along any axis.
    if (w.sweepTurnover > std::max<std::size_t>(8, list.size() / 2)) {
        w.sweepTurnover = 0;
        if (ChooseSweepAxis(w)) moved = list.size();
    }
    if (moved > 8 + list.size() / 4) {
        std::sort(list.begin(), list.end(), MinLess);
        first = 0;
    } else {
        // Insertion from the first changed entry on: what lies before it is sorted already.
        for (std::size_t i = std::max<std::size_t>(first, 1); i < list.size(); ++i) {
            if (!MinLess(list[i], list[i - 1])) continue;
            const SweepEntry e = list[i];
            std::size_t j = i;
            for (; j > 0 && MinLess(e, list[j - 1]); --j) list[j] = list[j - 1];
            list[j] = e;
            first = std::min(first, j);
        }
    }
    float reach = first == 0 ? -std::numeric_limits<float>::infinity() : list[first - 1].reach;
    for (std::size_t i = first; i < list.size(); ++i) {
        list[i].collider->sweepIndex_ = static_cast<int>(i);
        reach = std::max(reach, list[i].max);
        list[i].reach = reach;
    }
}

// Sweeps along the axis the colliders are most spread over, looked at again when many colliders
// came or went. Another axis takes over only once it is clearly wider, since changing costs a full sort.
// Returns whether it changed (every extent is then measured anew).
bool PhysicsInternals::ChooseSweepAxis(World& w) {
    std::vector<SweepEntry>& list = w.sweep;
    if (list.empty()) return false;
    Vec3 sum, sumSq;
    for (const SweepEntry& e : list) {
        Vec3 m = e.collider->cached_.bounds.center();
        sum += m;
        sumSq += Scale(m, m);
    }
    float spread[3];
    const float n = static_cast<float>(list.size());
    for (int k = 0; k < 3; ++k) {
        float mean = Comp(sum, k) / n;
        spread[k] = Comp(sumSq, k) / n - mean * mean;
    }
    int best = w.sweepAxis;
    for (int k = 0; k < 3; ++k)
        if (spread[k] > spread[best]) best = k;
    if (best == w.sweepAxis || !(spread[best] > 2 * spread[w.sweepAxis])) return false;
    w.sweepAxis = best;
    for (SweepEntry& e : list) SetExtent(e, e.collider->cached_.bounds, best);
    return true;
}

// Reports the overlaps of `c` that are not yet known. Only its neighbours in the list can cross
// it: before it, those down to the last that reaches its beginning; after it, those that begin
// before its end.
void PhysicsInternals::FindNewPairs(World& w, Collider* c) {
    const std::vector<SweepEntry>& list = w.sweep;
    const std::size_t at = static_cast<std::size_t>(c->sweepIndex_);
    const SweepEntry& self = list[at];
    auto consider = [&](const SweepEntry& e) {
        if (!self.trigger && !e.trigger) return;
        if (!e.box.Overlaps(self.box)) return;
        Collider* o = e.collider;
        if (!Touching(*c, *o) || IsPaired(c, o)) return;
        AddPair(c, o);
        w.entered.push_back(c->id_ < o->id_ ? Pair{c->id_, o->id_, c, o} : Pair{o->id_, c->id_, o, c});
    };
    for (std::size_t i = at; i-- > 0 && list[i].reach >= self.min;) consider(list[i]);
    for (std::size_t i = at + 1; i < list.size() && list[i].min <= self.max; ++i) consider(list[i]);
}

void Physics::Step() {
    World& w = W();
    PhysicsInternals::Compact(w);
    PhysicsInternals::RefreshColliders(w);
    PhysicsInternals::WakeSleepers(w);
    PhysicsInternals::MoveBodies(w, Time::deltaTime());
    PhysicsInternals::FindEntries(w);
    // Callbacks last: they may move, activate, create or destroy anything.
    for (std::size_t i = 0; i < w.entered.size(); ++i) {
        Pair p = w.entered[i];
        PhysicsInternals::Deliver(*p.ca, *p.cb);
        PhysicsInternals::Deliver(*p.cb, *p.ca);
    }
    w.entered.clear();
}

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit, bool hitTriggers) {
    Vec3 dir = ray.direction.Normalized();
    if (dir.SqrLength() == 0) return false;
    bool found = false;
    float best = maxDistance;
    for (Collider* c : W().colliders) {
        if (!c || !c->isActiveAndEnabled()) continue;
        if ((LayerMask(c->layer()) & layerMask) == 0) continue;
        if (!hitTriggers && c->isTrigger()) continue;
        float distance = 0;
        Vec3 normal;
        // Shapes now, not as of the last step: behaviours may have moved things since.
        if (!RaycastShape(c->worldShape(), ray.origin, dir, best, distance, normal)) continue;
        if (found && distance >= best) continue;
        found = true;
        best = distance;
        hit.collider = c;
        hit.distance = distance;
        hit.normal = normal;
        hit.point = ray.origin + dir * distance;
    }
    return found;
}

}  // namespace engine
