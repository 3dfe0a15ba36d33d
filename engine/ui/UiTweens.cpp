/*
 * Animates a widget by giving Tween::To a setter that writes each interpolated value back,
 * starting from the value held at the call. A null widget starts nothing and returns id 0.
 */
#include "engine/ui/UiTweens.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

TweenId UiTweens::Fade(CanvasGroup* group, float to, float duration, Ease ease, std::function<void()> onComplete) {
    if (!group) return 0;
    return Tween::To([group](float a) { group->SetAlpha(a); }, group->alpha(), to, duration, ease,
                     std::move(onComplete), group);
}

TweenId UiTweens::AnchorMove(RectTransform* rect, Vec2 to, float duration, Ease ease,
                             std::function<void()> onComplete) {
    if (!rect) return 0;
    Vec2 from = rect->anchoredPosition();
    // The tween runs k from 0 to 1, so moving from (0,-200) to (0,0) gives (0,-150) at k = 0.25.
    return Tween::To([rect, from, to](float k) { rect->SetAnchoredPosition(from + (to - from) * k); }, 0, 1,
                     duration, ease, std::move(onComplete), rect->transform());
}

}  // namespace engine
