#pragma once
#include "engine/Component.h"

namespace engine {

class GameObject;

// Group settings for an object and everything below it: transparency multiplied down the
// hierarchy, whether buttons inside can be pressed, and whether the pointer can hit anything inside.
class CanvasGroup : public Component {
public:
    float alpha() const { return alpha_; }
    // Clamped to 0 … 1.
    void SetAlpha(float alpha);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts_ = value; }

    // The product of the group alphas on the object and its ancestors (1 when none).
    static float AlphaOf(const GameObject& object);
    // False when a group on the object or an ancestor is not interactable.
    static bool InteractableOf(const GameObject& object);
    // False when a group on the object or an ancestor lets the pointer through.
    static bool BlocksRaycastsOf(const GameObject& object);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace engine
