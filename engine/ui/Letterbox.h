#pragma once
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

// How the interface's 1080 × 1920 portrait reference sits on a screen: scaled uniformly to fit,
// never stretched, centred, with bars on the two sides that have room left. Canvas units have
// their origin at the reference's bottom left, y up; screen pixels likewise.
struct Letterbox {
    static constexpr Vec2 kReference{1080, 1920};

    float scale = 1;   // screen pixels per canvas unit
    Vec2 offset;       // screen position of the reference's bottom-left corner

    // The fit for a screen of that size in pixels; a screen with no area gets the identity.
    static Letterbox For(Vec2 screenSize);

    Vec2 ToScreen(Vec2 canvasPoint) const { return offset + canvasPoint * scale; }
    Vec2 ToCanvas(Vec2 screenPoint) const { return (screenPoint - offset) / scale; }
    Rect ToScreenRect(Rect canvasRect) const {
        return {offset.x + canvasRect.x * scale, offset.y + canvasRect.y * scale, canvasRect.width * scale,
                canvasRect.height * scale};
    }
};

}  // namespace engine
