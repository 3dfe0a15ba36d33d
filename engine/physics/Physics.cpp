#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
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

// A live collider's extent along the broad phase's axis.
struct SweepEntry {
    float min, max;
    Collider* collider;
};

struct World {
    std::vector<Collider*> colliders;  // registration order; nullptr until compacted
    std::vector<Rigidbody*> bodies;
    bool collidersDirty = false;
    bool bodiesDirty = false;
    std::size_t colliderCount = 0;
    std::size_t bodyCount = 0;
    // Overlapping pairs of the previous step, sorted; scratch for this step; new ones to report.
    std::vector<Pair> previous, current, entered;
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
    // Scratch of the broad phase.
    std::vector<SweepEntry> sweep;
    std::vector<const SweepEntry*> activeTriggers, activeSolids;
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

bool IsOwnCollider(const Collider* c, const GameObject* body) {
    return c->gameObject() == body || c->transform()->IsChildOf(body->transform());
}

}  // namespace

// ---- registration ----

void Physics::Register(Collider* c) {
    if (c->slot_ >= 0) return;
    World& w = W();
    c->id_ = w.nextId++;
    c->slot_ = static_cast<int>(w.colliders.size());
    c->live_ = false;
    c->changed_ = false;
    w.colliders.push_back(c);
    ++w.colliderCount;
}

void Physics::Unregister(Collider* c) {
    if (c->slot_ < 0) return;
    World& w = W();
    if (c->live_ && !c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
    w.colliders[static_cast<std::size_t>(c->slot_)] = nullptr;
    c->slot_ = -1;
    c->live_ = false;
    w.collidersDirty = true;
    --w.colliderCount;
    // Its overlaps end with it; this also keeps freed colliders out of the pair lists.
    w.previous.erase(std::remove_if(w.previous.begin(), w.previous.end(),
                                    [c](const Pair& p) { return p.ca == c || p.cb == c; }),
                     w.previous.end());
}

void Physics::Forget(Collider* c) {
    if (c->slot_ < 0 || !c->live_) return;
    World& w = W();
    if (!c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
    c->live_ = false;
    c->changed_ = false;
    w.previous.erase(std::remove_if(w.previous.begin(), w.previous.end(),
                                    [c](const Pair& p) { return p.ca == c || p.cb == c; }),
                     w.previous.end());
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
        }
    for (Rigidbody* b : w.bodies)
        if (b) b->slot_ = -1;
    w.colliders.clear();
    w.bodies.clear();
    w.collidersDirty = w.bodiesDirty = false;
    w.colliderCount = w.bodyCount = 0;
    w.previous.clear();
    w.current.clear();
    w.entered.clear();
    w.wakeRegions.clear();
    w.order.clear();
    w.sweep.clear();
    w.activeTriggers.clear();
    w.activeSolids.clear();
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
    static void Consider(World& w, Collider* c, Collider* o);
    static void Deliver(Collider& self, Collider& other);
    static void RefreshCollider(Collider* c);
};

namespace {
void RefreshSubtree(Transform* t) {
    for (const auto& comp : t->gameObject()->components())
        if (auto* c = dynamic_cast<Collider*>(comp.get())) PhysicsInternals::RefreshCollider(c);
    for (Transform* child : t->children()) RefreshSubtree(child);
}
}  // namespace

void PhysicsInternals::Compact(World& w) {
    if (w.collidersDirty) {
        w.colliders.erase(std::remove(w.colliders.begin(), w.colliders.end(), nullptr), w.colliders.end());
        for (std::size_t i = 0; i < w.colliders.size(); ++i) w.colliders[i]->slot_ = static_cast<int>(i);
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
    c->cached_ = c->worldShape();
    c->changed_ = true;
    std::vector<std::pair<Bounds, const Collider*>>& solids = W().solids;
    if (c->solidIndex_ >= 0 && static_cast<std::size_t>(c->solidIndex_) < solids.size() &&
        solids[static_cast<std::size_t>(c->solidIndex_)].second == c)
        solids[static_cast<std::size_t>(c->solidIndex_)].first = c->cached_.bounds;
}

void PhysicsInternals::RefreshColliders(World& w) {
    for (Collider* c : w.colliders) {
        if (!c->isActiveAndEnabled()) {
            if (c->live_ && !c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
            c->live_ = false;
            c->changed_ = false;
            continue;
        }
        WorldShape s = c->worldShape();
        bool changed = !c->live_ || !(s == c->cached_) || c->isTrigger_ != c->cachedTrigger_;
        if (changed) {
            if (c->live_ && !c->cachedTrigger_) w.wakeRegions.push_back(c->cached_.bounds);
            if (!c->isTrigger_) w.wakeRegions.push_back(s.bounds);
        }
        c->cached_ = s;
        c->cachedTrigger_ = c->isTrigger_;
        c->live_ = true;
        c->changed_ = changed;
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

// A candidate pair from the broad phase: tested when at least one of the two moved or is new.
void PhysicsInternals::Consider(World& w, Collider* c, Collider* o) {
    if (!c->changed_ && !o->changed_) return;  // kept from last step above
    if (c->gameObject() == o->gameObject()) return;
    if (!ShapesOverlap(c->cached_, o->cached_)) return;
    // Parts of one object do not enter each other.
    if (c->transform()->IsChildOf(o->transform()) || o->transform()->IsChildOf(c->transform())) return;
    w.current.push_back(c->id_ < o->id_ ? Pair{c->id_, o->id_, c, o} : Pair{o->id_, c->id_, o, c});
}

void PhysicsInternals::FindEntries(World& w) {
    w.current.clear();
    // Pairs of two unchanged colliders keep last step's answer.
    for (const Pair& p : w.previous)
        if (p.ca->live_ && p.cb->live_ && !p.ca->changed_ && !p.cb->changed_) w.current.push_back(p);

    // Broad phase: sweep along the axis the colliders are most spread over; only extents that
    // cross on it can overlap, and only pairs with a trigger are of interest.
    Vec3 sum, sumSq;
    std::size_t live = 0;
    for (const Collider* c : w.colliders) {
        if (!c->live_) continue;
        Vec3 m = c->cached_.bounds.center();
        sum += m;
        sumSq += Scale(m, m);
        ++live;
    }
    if (live < 2) {
        std::sort(w.current.begin(), w.current.end(), PairLess);
        w.entered.clear();
        w.previous.swap(w.current);
        return;
    }
    int axis = 0;
    float widest = -1;
    for (int k = 0; k < 3; ++k) {
        float mean = Comp(sum, k) / static_cast<float>(live);
        float spread = Comp(sumSq, k) / static_cast<float>(live) - mean * mean;
        if (spread > widest) {
            widest = spread;
            axis = k;
        }
    }
    w.sweep.clear();
    for (Collider* c : w.colliders)
        if (c->live_) w.sweep.push_back({Comp(c->cached_.bounds.min, axis), Comp(c->cached_.bounds.max, axis), c});
    std::sort(w.sweep.begin(), w.sweep.end(), [](const SweepEntry& x, const SweepEntry& y) { return x.min < y.min; });
    w.activeTriggers.clear();
    w.activeSolids.clear();
    // Touching extents do not overlap, as with the shapes themselves.
    auto prune = [](std::vector<const SweepEntry*>& active, float min) {
        active.erase(std::remove_if(active.begin(), active.end(), [min](const SweepEntry* e) { return e->max <= min; }),
                     active.end());
    };
    for (const SweepEntry& e : w.sweep) {
        prune(w.activeTriggers, e.min);
        for (const SweepEntry* t : w.activeTriggers) Consider(w, e.collider, t->collider);
        if (e.collider->cachedTrigger_) {
            prune(w.activeSolids, e.min);
            for (const SweepEntry* s : w.activeSolids) Consider(w, e.collider, s->collider);
            w.activeTriggers.push_back(&e);
        } else {
            w.activeSolids.push_back(&e);
        }
    }
    std::sort(w.current.begin(), w.current.end(), PairLess);
    w.entered.clear();
    std::size_t k = 0;
    for (const Pair& p : w.current) {
        while (k < w.previous.size() && PairLess(w.previous[k], p)) ++k;
        bool before = k < w.previous.size() && w.previous[k].a == p.a && w.previous[k].b == p.b;
        if (!before) w.entered.push_back(p);
    }
    w.previous.swap(w.current);
}

void PhysicsInternals::Deliver(Collider& self, Collider& other) {
    if (!self.isActiveAndEnabled() || !other.isActiveAndEnabled()) return;
    GameObject* o = self.gameObject();
    // By index: a callback may add components to its own object.
    for (std::size_t i = 0; i < o->components().size(); ++i)
        if (auto* proxy = dynamic_cast<TriggerProxy*>(o->components()[i].get()))
            if (proxy->onTriggerEnter) {
                // A copy: the callback may replace itself (a pooled object set up again).
                auto callback = proxy->onTriggerEnter;
                try {
                    callback(self, other);
                } catch (...) {
                    LogException("the trigger callback of " + o->name());
                }
                if (!self.isActiveAndEnabled() || !other.isActiveAndEnabled()) return;
            }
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
