#pragma once
#include <string_view>

#include "engine/Math.h"

namespace engine {
class Button;
class MeshRenderer;
class Text3D;
}  // namespace engine

// How a buy sign in the factory (a floor's or a shaft's) tells whether the coins reach its price:
// the button in its template's colour and the price bright while they do, the button grey and the
// price dimmed while they do not. Only the look changes: the button stays pressable, and a press
// without the coins gets the sign's "Not Much Money" tip.
class BuySignLook {
public:
    // The button face a sign shows while the coins fall short.
    static constexpr std::string_view greyColor = "#8C8C8C";
    // Share of its colour a price keeps while the coins fall short.
    static constexpr float dimPrice = 0.55f;

    BuySignLook() = default;
    // The button's face is the shape drawn on the button's own object; both colours the template
    // gives are kept as the look of a sign the player can pay. Either part may be missing.
    BuySignLook(engine::Button* button, engine::Text3D* price);

    void Show(bool affordable);
    // What the last Show said; true before the first.
    bool affordable() const { return affordable_; }

private:
    engine::MeshRenderer* face_ = nullptr;
    engine::Text3D* price_ = nullptr;
    engine::Color faceColor_{};
    engine::Color priceColor_{};
    engine::Color greyFace_{};
    bool affordable_ = true;
};
