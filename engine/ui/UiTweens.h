#pragma once
#include <functional>

#include "engine/Math.h"
#include "engine/Tween.h"

namespace engine {

class CanvasGroup;
class RectTransform;

// Interface tweens. Like every tween they run on unscaled time (frame step 6), so windows keep
// animating while the game is paused; `onComplete` runs once at the end, and Tween::Kill(id) or
// Tween::KillTarget(target) stops them without it, as does destroying the target's object. Local
// position and scale of any transform are Tween::LocalMove and Tween::Scale.
class UiTweens {
public:
    // The group's alpha from its current value to `to`. Target for KillTarget: the group.
    static TweenId Fade(CanvasGroup* group, float to, float duration, Ease ease = Ease::Linear,
                        std::function<void()> onComplete = {});
    // The anchored position from its current value to `to`. Target for KillTarget: the object's
    // Transform, the same as Tween::LocalMove and Tween::Scale, so one call stops every move.
    static TweenId AnchorMove(RectTransform* rect, Vec2 to, float duration, Ease ease = Ease::Linear,
                              std::function<void()> onComplete = {});
};

}  // namespace engine
