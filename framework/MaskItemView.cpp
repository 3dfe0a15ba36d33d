#include "framework/MaskItemView.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

MaskItemView::MaskItemView(engine::GameObject* itemGO) : itemGO_(itemGO) {}

void MaskItemView::SetData(engine::Transform* winTR) {
    if (!itemGO_ || !winTR) return;
    engine::Transform* mask = itemGO_->transform();
    itemGO_->SetLayer(winTR->gameObject()->layer());
    itemGO_->SetName("Mask");
    mask->SetParent(winTR->parent(), false);
    // Take the window's place, then put the window right after the mask so it draws on top.
    mask->SetSiblingIndex(winTR->GetSiblingIndex());
    winTR->SetSiblingIndex(mask->GetSiblingIndex() + 1);
    state_ = UIMaskState::Use;
    itemGO_->SetActive(true);
}

void MaskItemView::ClearData() {
    state_ = UIMaskState::None;
    if (itemGO_) itemGO_->SetActive(false);
}
