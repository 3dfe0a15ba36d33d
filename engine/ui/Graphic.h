#pragma once
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

// Something drawn on a canvas inside its object's RectTransform: the base of Image and Text.
// A disabled graphic is neither drawn nor hit by the pointer; its children still are.
class Graphic : public Behaviour {
public:
    ~Graphic() override;

    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    // Whether the pointer can hit it (and so press a button on it or above it).
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    // The object's RectTransform, or nullptr when it has none (then it has no area).
    RectTransform* rectTransform() const;

protected:
    explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

private:
    Color color_ = Color::White();
    bool raycastTarget_;
};

}  // namespace engine
