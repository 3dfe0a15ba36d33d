#pragma once
#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A label in the 3D scene at its object's position, centred there and turned to face the camera
// when drawn. Not part of any canvas and never hit by the pointer.
class Text3D : public Behaviour {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // Glyph height in world units (before the object's scale).
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size) { fontSize_ = size; }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }

protected:
    // Drawn, not stepped.
    bool Steps() const override { return false; }

private:
    std::string text_;
    float fontSize_ = 1;
    Color color_ = Color::White();
};

}  // namespace engine
