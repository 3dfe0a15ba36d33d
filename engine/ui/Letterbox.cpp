/*
 * Fits the reference by the tighter axis and halves the spare room: 1080 × 2400 gives scale 1,
 * offset (0, 240).
 */
#include "engine/ui/Letterbox.h"

#include <algorithm>

namespace engine {

Letterbox Letterbox::For(Vec2 screenSize) {
    // The negated tests also catch NaN.
    if (!(screenSize.x > 0) || !(screenSize.y > 0)) return {};
    Letterbox box;
    box.scale = std::min(screenSize.x / kReference.x, screenSize.y / kReference.y);
    box.offset = (screenSize - kReference * box.scale) * 0.5f;
    return box;
}

}  // namespace engine
