#pragma once
#include "framework/WindowInfo.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// One mask object drawn behind a window while that window is open. Masks are kept and reused;
// they are never destroyed.
class MaskItemView {
public:
    explicit MaskItemView(engine::GameObject* itemGO);

    engine::GameObject* ItemGO() const { return itemGO_; }
    UIMaskState State() const { return state_; }
    void SetState(UIMaskState state) { state_ = state; }

    // Puts the mask directly behind the window (same parent, the sibling just before it) and
    // marks it in use.
    void SetData(engine::Transform* winTR);
    // Frees the mask and hides it.
    void ClearData();

private:
    engine::GameObject* itemGO_;
    UIMaskState state_ = UIMaskState::None;
};
