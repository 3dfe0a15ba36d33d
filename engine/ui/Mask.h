#pragma once
#include "engine/Component.h"

namespace engine {

// Clips what is drawn below its object to the object's rectangle (as laid out, without rotation),
// so a scrolling list or a sliding panel never spills over its frame.
class Mask : public Component {
public:
    // Whether the object's own image is drawn too, or only used as the frame.
    bool showMaskGraphic() const { return showMaskGraphic_; }
    void SetShowMaskGraphic(bool value) { showMaskGraphic_ = value; }

private:
    bool showMaskGraphic_ = true;
};

}  // namespace engine
