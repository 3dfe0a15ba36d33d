#pragma once
#include <cstdint>
#include <functional>

#include "engine/Math.h"

namespace engine {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack, InBack };
float Evaluate(Ease ease, float t);

using TweenId = uint64_t;  // 0 is "no tween"

// Tweens run on unscaled time (frame step 6), so they keep going while the game is paused.
class Tween {
public:
    // Drives `apply` from `from` to `to` over `duration` seconds; `onComplete` runs once at the end.
    // `target` groups tweens for KillTarget (for example the transform they move).
    static TweenId To(std::function<void(float)> apply, float from, float to, float duration,
                      Ease ease = Ease::Linear, std::function<void()> onComplete = {},
                      const void* target = nullptr);
    static TweenId LocalMove(Transform* t, Vec3 to, float duration, Ease ease = Ease::Linear,
                             std::function<void()> onComplete = {});
    static TweenId Scale(Transform* t, Vec3 to, float duration, Ease ease = Ease::Linear,
                         std::function<void()> onComplete = {});
    // Stops a tween; with `complete` it jumps to the end and runs the end callback, otherwise not.
    static bool Kill(TweenId id, bool complete = false);
    static int KillTarget(const void* target, bool complete = false);
    static bool IsActive(TweenId id);
    static std::size_t Count();
    static void Step();
    static void Clear();
};

}  // namespace engine
