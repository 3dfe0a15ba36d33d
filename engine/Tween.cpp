/*
 * Runs value animations: To queues a tween, and each Step feeds its eased value to apply, then
 * calls onComplete once at the end. Killing or finishing a tween only marks it dead; DropDead
 * erases the marked ones later, so a callback can start or kill tweens while Step is walking the
 * list. LocalMove and Scale are built on To and name their transform as target, which is how
 * KillTarget and EndOwned find them.
 */
#include "engine/Tween.h"

#include <deque>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        // Two parabolas that meet at 0.5: t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        // Passes the end before settling: t = 0.5 gives about 1.088.
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        // Dips below the start first: t = 0.5 gives about -0.088.
        case Ease::InBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            return c3 * t * t * t - c1 * t * t;
        }
    }
    return t;
}

namespace {
struct Running {
    TweenId id;
    std::function<void(float)> apply;
    float from, to, duration, elapsed = 0;
    Ease ease;
    std::function<void()> onComplete;
    Owner target;
    bool dead = false;
};
struct TweenState {
    std::deque<Running> tweens;  // stable references: callbacks may add tweens
    TweenId nextId = 1;
    // While true, EndOwned leaves dead entries in place, because erasing would shift the indices
    // and references Step is using.
    bool stepping = false;
};
// Never destroyed by the runtime: whatever is torn down late at exit may still kill its tweens.
TweenState& T() {
    static auto* s = new TweenState;
    return *s;
}
void DropDead() { std::erase_if(T().tweens, [](const Running& r) { return r.dead; }); }
}  // namespace

TweenId Tween::To(std::function<void(float)> apply, float from, float to, float duration, Ease ease,
                  std::function<void()> onComplete, Owner target) {
    TweenState& s = T();
    TweenId id = s.nextId++;
    // Nothing is applied yet; even a zero duration waits for a Step.
    s.tweens.push_back({id, std::move(apply), from, to, duration < 0 ? 0 : duration, 0, ease,
                        std::move(onComplete), target});
    return id;
}

TweenId Tween::LocalMove(Transform* t, Vec3 to, float duration, Ease ease, std::function<void()> onComplete) {
    // The start is read now, not at the first step. LerpUnclamped lets the Back eases go outside 0
    // to 1.
    Vec3 from = t->localPosition();
    return To([t, from, to](float k) { t->SetLocalPosition(LerpUnclamped(from, to, k)); }, 0, 1, duration,
              ease, std::move(onComplete), t);
}

TweenId Tween::Scale(Transform* t, Vec3 to, float duration, Ease ease, std::function<void()> onComplete) {
    Vec3 from = t->localScale();
    return To([t, from, to](float k) { t->SetLocalScale(LerpUnclamped(from, to, k)); }, 0, 1, duration, ease,
              std::move(onComplete), t);
}

bool Tween::Kill(TweenId id, bool complete) {
    for (Running& r : T().tweens)
        if (r.id == id && !r.dead) {
            // Marked before the callbacks, so a Kill of the same id from inside them returns false
            // instead of completing twice.
            r.dead = true;
            if (complete) {
                if (r.apply) r.apply(r.to);
                if (r.onComplete) r.onComplete();
            }
            return true;
        }
    return false;
}

int Tween::KillTarget(Owner target, bool complete) {
    int n = 0;
    // Ids are collected first because completing a tween may add others, which would invalidate a
    // loop over the deque.
    std::vector<TweenId> ids;
    for (const Running& r : T().tweens)
        if (r.target.key() == target.key() && !r.dead) ids.push_back(r.id);
    for (TweenId id : ids) n += Kill(id, complete);
    return n;
}

bool Tween::IsActive(TweenId id) {
    for (const Running& r : T().tweens)
        if (r.id == id) return !r.dead;
    return false;
}

std::size_t Tween::Count() {
    std::size_t n = 0;
    for (const Running& r : T().tweens) n += !r.dead;
    return n;
}

void Tween::EndOwned(const std::function<bool(const GameObject&)>& ends) {
    TweenState& s = T();
    for (Running& r : s.tweens)
        if (!r.dead && r.target.object() && ends(*r.target.object())) r.dead = true;
    // Dropped now, while what their callbacks point at still exists.
    if (!s.stepping) DropDead();
}

void Tween::Step() {
    TweenState& s = T();
    // The destructor clears the flag even when apply throws out of Step.
    struct Stepping {
        bool& flag;
        explicit Stepping(bool& f) : flag(f) { flag = true; }
        ~Stepping() { flag = false; }
    } stepping(s.stepping);
    // Unscaled time, so tweens keep moving at time scale 0.
    const float dt = Time::unscaledDeltaTime();
    // Tweens added by callbacks during this pass wait for the next Step.
    const std::size_t count = s.tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Running& r = s.tweens[i];
        if (r.dead) continue;
        r.elapsed += dt;
        // A zero duration finishes at once and is never divided by.
        float k = r.duration <= 0 ? 1 : r.elapsed / r.duration;
        bool finished = k >= 1;
        // The last value is exactly r.to, whatever the overshoot in time or rounding.
        float v = finished ? r.to : r.from + (r.to - r.from) * Evaluate(r.ease, k);
        if (r.apply) r.apply(v);
        // apply may have killed this tween, in which case its end callback must not run here.
        if (finished && !r.dead) {
            r.dead = true;
            auto done = std::move(r.onComplete);
            try {
                if (done) done();
            } catch (...) {
                LogException("a tween's end callback");
            }
        }
    }
    DropDead();
}

// Drops tweens without applying end values or calling onComplete; nextId runs on, so old ids are
// not reused.
void Tween::Clear() { T().tweens.clear(); }

}  // namespace engine
