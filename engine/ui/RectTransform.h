#pragma once
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace engine {

class Canvas;

// How a widget's local plane lands on its canvas: local (x, y) goes to canvas units
// origin + x·u + y·v (the widget's transforms, projected along the canvas's normal).
struct CanvasMapping {
    Vec2 origin, u, v;
    Vec2 Apply(Vec2 local) const { return origin + u * local.x + v * local.y; }
};

// The rectangle of an interface object, next to its Transform. Units are canvas units of the
// 1080 × 1920 portrait reference, y up. The rectangle is placed relative to the parent's rectangle
// by its anchors: equal anchors pin the pivot to one point of the parent (size = sizeDelta); apart,
// they stretch it (size = anchor span + sizeDelta).
//
// The Transform's local x, y and the anchored position describe the same place. Writing the
// anchored position moves the Transform at once; writing the Transform (a tween, SetParent keeping
// the world position) is taken as the new place. When the parent's rectangle changes (a new
// parent, a new size) the anchored position is kept and the Transform follows at the next query of
// this rectangle or the next interface pass (frame step 2).
class RectTransform : public Component {
public:
    using Corners = std::array<Vec2, 4>;  // bottom left, top left, top right, bottom right

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 size) { sizeDelta_ = size; }
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot) { pivot_ = pivot; }
    Vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 anchor) { anchorMin_ = anchor; }
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 anchor) { anchorMax_ = anchor; }

    // The rectangle in this object's local units, relative to its pivot.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }

    // The root canvas this widget draws on, or nullptr.
    Canvas* canvas() const;
    // Local plane → canvas units. Without a canvas the world x, y are taken as canvas units
    // around the reference's centre.
    CanvasMapping ToCanvas() const;
    Corners CanvasCorners() const;
    // Bounds in canvas units (exact unless rotated) and in screen pixels, letterboxed.
    Rect CanvasRect() const;
    Rect ScreenRect(Vec2 screenSize) const;
    Corners ScreenCorners(Vec2 screenSize) const;
    // Whether the point lies on the rectangle as drawn (rotation and scale included).
    bool ContainsCanvasPoint(Vec2 canvasPoint) const;
    bool ContainsScreenPoint(Vec2 screenPoint, Vec2 screenSize) const;
    // With the current screen size (Input::screenSize()).
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    // Brings the Transform up to date with the anchored position (see above).
    void Sync() const;

    // Canvas units of a point in `t`'s local space (any object, with or without a rectangle).
    static Vec2 CanvasPointOf(const Transform& t, Vec3 local = {});

private:
    Rect ParentRect() const;
    Vec2 AnchorReference() const;
    bool IsRootCanvas() const;

    Vec2 sizeDelta_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    mutable Vec2 anchored_{};
    mutable Vec2 lastLocal_{};  // the Transform's x, y as last written or adopted here
    mutable bool synced_ = false;
};

}  // namespace engine
