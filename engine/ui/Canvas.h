#pragma once
#include <cstdint>
#include <vector>

#include "engine/Component.h"

namespace engine {

// The root of a piece of interface. Canvases draw over the 3D scene by sorting layer (0 to 3,
// 0 first), then sort order, then creation order. A root canvas covers the whole 1080 × 1920
// reference whatever its own RectTransform says; a canvas below another canvas is drawn as part
// of that one (its layer and order are ignored).
class Canvas : public Component {
public:
    static constexpr int kLayerCount = 4;

    Canvas();
    ~Canvas() override;

    int sortingLayer() const { return sortingLayer_; }
    // Clamped to 0 … 3.
    void SetSortingLayer(int layer);
    int sortOrder() const { return sortOrder_; }
    void SetSortOrder(int order) { sortOrder_ = order; }

    // Whether no canvas sits above this one.
    bool isRootCanvas() const;

    // The outermost canvas at or above `t`, or nullptr when it is not interface.
    static Canvas* RootCanvasOf(const Transform* t);
    // Root canvases in drawing order (first drawn first), live and not destroyed; inactive ones
    // are included (callers skip them). The list is reused between calls.
    static const std::vector<Canvas*>& InDrawOrder();

private:
    int sortingLayer_ = 0;
    int sortOrder_ = 0;
    uint64_t sequence_ = 0;
};

}  // namespace engine
