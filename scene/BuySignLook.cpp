/*
 * Remembers a sign's template colours when constructed, then switches the face and price between
 * those and the dimmed look on each Show.
 */
#include "scene/BuySignLook.h"

#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text3D.h"
#include "framework/ToolMgr.h"

BuySignLook::BuySignLook(engine::Button* button, engine::Text3D* price)
    : face_(button ? button->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr), price_(price) {
    if (face_) faceColor_ = face_->color();
    if (price_) priceColor_ = price_->color();
    greyFace_ = ToolMgr::Instance().HexToColor(greyColor);
}

void BuySignLook::Show(bool affordable) {
    affordable_ = affordable;
    if (face_) face_->SetColor(affordable ? faceColor_ : greyFace_);
    if (price_) {
        // Dimmed from the stored colour, not the current one, so repeated calls never darken it
        // further; alpha is kept.
        const engine::Color c = priceColor_;
        price_->SetColor(affordable ? c : engine::Color{c.r * dimPrice, c.g * dimPrice, c.b * dimPrice, c.a});
    }
}
