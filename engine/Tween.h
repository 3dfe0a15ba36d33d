#pragma once
#include <cstdint>
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class GameObject;
class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InBack };
float Evaluate(Ease ease, float t);

using TweenId = uint64_t;  // 0 is "no tween"

// Tweens run on unscaled time (frame step 6), so they keep going while the game is paused. A tween
// belongs to its target: when the target's object is destroyed (the object, its transform or one
// of its components; see GameObject) the tween ends there, without its end callback. A tween with
// no target must not touch scene objects, since nothing ends it when they go.
class Tween {
public:
    // Drives `apply` from `from` to `to` over `duration` seconds; `onComplete` runs once at the end.
    // `target` is what the tween moves; KillTarget stops every tween of a target.
    static TweenId To(std::function<void(float)> apply, float from, float to, float duration,
                      Ease ease = Ease::Linear, std::function<void()> onComplete = {}, Owner target = {});
    // The transform's local position from where it is now to `to`; its target is the transform.
    static TweenId LocalMove(Transform* t, Vec3 to, float duration, Ease ease = Ease::Linear,
                             std::function<void()> onComplete = {});
    // The transform's local scale from what it is now to `to`; its target is the transform.
    static TweenId Scale(Transform* t, Vec3 to, float duration, Ease ease = Ease::Linear,
                         std::function<void()> onComplete = {});
    // Stops a tween; with `complete` it jumps to the end and runs the end callback, otherwise not.
    // False when it is not running.
    static bool Kill(TweenId id, bool complete = false);
    // Kill for every tween started with this very target (the same object, transform or
    // component); returns how many.
    static int KillTarget(Owner target, bool complete = false);
    // Started, not yet ended and not killed.
    static bool IsActive(TweenId id);
    // Tweens running.
    static std::size_t Count();

private:
    friend class Engine;
    friend class Scene;
    friend void EndWorld();
    // Frame step 6: advances every tween and runs the end callbacks of those that finish.
    static void Step();
    // Kills, without callbacks, the tweens whose target's object `ends` says is going.
    static void EndOwned(const std::function<bool(const GameObject&)>& ends);
    // Drops every tween without callbacks.
    static void Clear();
};

}  // namespace engine
