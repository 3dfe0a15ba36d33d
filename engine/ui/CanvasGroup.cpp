/*
 * Group settings are combined at query time by walking from the object's own Transform up to the
 * root. Nothing is cached, so a changed group or a new parent shows at the next query.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) { alpha_ = Clamp01(alpha); }

float CanvasGroup::AlphaOf(const GameObject& object) {
    float a = 1;
    // Groups of 0.5 on the object and 0.5 on its parent give 0.25.
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (const auto* g = t->gameObject()->GetComponent<CanvasGroup>()) a *= g->alpha_;
    return a;
}

bool CanvasGroup::InteractableOf(const GameObject& object) {
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (const auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->interactable_) return false;
    return true;
}

bool CanvasGroup::BlocksRaycastsOf(const GameObject& object) {
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (const auto* g = t->gameObject()->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts_) return false;
    return true;
}

}  // namespace engine
