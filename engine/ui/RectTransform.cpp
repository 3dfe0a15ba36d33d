/*
 * Works out a widget's rectangle from its anchors and its parent's rectangle on every query, then
 * maps it to canvas units and screen pixels. Sync reconciles the Transform's local x, y with the
 * anchored position, using mutable fields so that const queries can do it. CanvasPointOf syncs the
 * whole parent chain before it reads any transform; ToCanvas builds its mapping on that, and the
 * corners, bounds and hit tests all go through the mapping.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Letterbox.h"

namespace engine {
namespace {

constexpr Vec2 kHalfReference = Letterbox::kReference * 0.5f;
// A root canvas has its local origin at its centre, so this runs from (-540, -960) to (540, 960).
// Adding kHalfReference turns such a point into canvas units, which start at the bottom left.
constexpr Rect kCanvasRect{-kHalfReference.x, -kHalfReference.y, Letterbox::kReference.x, Letterbox::kReference.y};

Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

bool IsRootCanvasObject(const GameObject* o) {
    const Canvas* c = o->GetComponent<Canvas>();
    return c && c->isRootCanvas();
}

// The rectangle children of `t` are laid out in.
Rect RectOf(const Transform* t) {
    const GameObject* o = t->gameObject();
    if (IsRootCanvasObject(o)) return kCanvasRect;
    if (const auto* rt = o->GetComponent<RectTransform>()) return rt->rect();
    return {};  // a plain object is a point
}

}  // namespace

bool RectTransform::IsRootCanvas() const { return IsRootCanvasObject(gameObject()); }

Rect RectTransform::ParentRect() const {
    const Transform* p = transform()->parent();
    // With an empty parent rectangle the anchors have no effect: the reference is (0, 0) and the
    // size is sizeDelta.
    return p ? RectOf(p) : Rect{};
}

Vec2 RectTransform::AnchorReference() const {
    Rect pr = ParentRect();
    Vec2 lo = pr.min() + Mul(anchorMin_, pr.size());
    Vec2 hi = pr.min() + Mul(anchorMax_, pr.size());
    // The pivot picks a point between the anchors. For a parent spanning x -100 to 100, anchors 0
    // and 0.5 give -100 and 0, and pivot 0.5 gives -50.
    return lo + Mul(hi - lo, pivot_);
}

Rect RectTransform::rect() const {
    if (IsRootCanvas()) return kCanvasRect;
    Rect pr = ParentRect();
    Vec2 span = Mul(anchorMax_ - anchorMin_, pr.size());
    // Anchors 0 and 1 across 1080 with a sizeDelta of -40 give a width of 1040.
    Vec2 size = span + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

void RectTransform::Sync() const {
    if (IsRootCanvas()) return;  // where a canvas sits is scene data
    Transform* t = transform();
    Vec3 local = t->localPosition();
    Vec2 now{local.x, local.y};
    Vec2 ref = AnchorReference();
    // A local x, y that differs from the last one recorded was written from outside and wins; the
    // first sync adopts it as well.
    if (!synced_ || now != lastLocal_) {
        anchored_ = now - ref;  // someone placed the Transform: that is the new place
    } else {
        // Only the reference can have moved: with anchored x 10 and a reference going from 0 to
        // 50, local x goes from 10 to 60.
        Vec2 want = anchored_ + ref;
        if (want != now) t->SetLocalPosition({want.x, want.y, local.z});
        now = want;
    }
    lastLocal_ = now;
    synced_ = true;
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    if (IsRootCanvas()) return;
    Transform* t = transform();
    Vec3 local = t->localPosition();
    Vec2 want = position + AnchorReference();
    t->SetLocalPosition({want.x, want.y, local.z});
    anchored_ = position;
    // Recorded so that the next Sync doesn't take this write for an outside move, and keeps
    // `position` even if the parent's rectangle has changed by then.
    lastLocal_ = want;
    synced_ = true;
}

Canvas* RectTransform::canvas() const { return Canvas::RootCanvasOf(transform()); }

// Syncing from child to parent works because Sync needs only the parent's rect(), which never
// reads a Transform's position.
Vec2 RectTransform::CanvasPointOf(const Transform& t, Vec3 local) {
    // Every rectangle between here and the canvas must be placed before the transforms are read.
    for (const Transform* a = &t; a; a = a->parent())
        if (const auto* rt = a->gameObject()->GetComponent<RectTransform>()) rt->Sync();
    Vec3 world = t.TransformPoint(local);
    Canvas* c = Canvas::RootCanvasOf(&t);
    Vec3 onCanvas = c ? c->transform()->InverseTransformPoint(world) : world;
    return Vec2{onCanvas.x, onCanvas.y} + kHalfReference;
}

CanvasMapping RectTransform::ToCanvas() const {
    const Transform& t = *transform();
    CanvasMapping m;
    m.origin = CanvasPointOf(t);
    // The chain is synced now; the two other points only need the transforms.
    Canvas* c = canvas();
    auto project = [&](Vec3 local) {
        Vec3 world = t.TransformPoint(local);
        Vec3 onCanvas = c ? c->transform()->InverseTransformPoint(world) : world;
        return Vec2{onCanvas.x, onCanvas.y} + kHalfReference;
    };
    // Taking the origin away leaves what one local unit along x, and below along y, becomes on the
    // canvas, rotation and scale included.
    m.u = project({1, 0, 0}) - m.origin;
    m.v = project({0, 1, 0}) - m.origin;
    return m;
}

RectTransform::Corners RectTransform::CanvasCorners() const {
    CanvasMapping m = ToCanvas();
    Rect r = rect();
    return {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
            m.Apply({r.xMax(), r.yMin()})};
}

Rect RectTransform::CanvasRect() const {
    Corners c = CanvasCorners();
    // Rotation or a negative scale can make any corner the lowest, so all four are compared.
    Vec2 lo = c[0], hi = c[0];
    for (Vec2 p : c) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return Rect::MinMax(lo, hi);
}

Rect RectTransform::ScreenRect(Vec2 screenSize) const { return Letterbox::For(screenSize).ToScreenRect(CanvasRect()); }

RectTransform::Corners RectTransform::ScreenCorners(Vec2 screenSize) const {
    Letterbox box = Letterbox::For(screenSize);
    Corners c = CanvasCorners();
    for (Vec2& p : c) p = box.ToScreen(p);
    return c;
}

bool RectTransform::ContainsCanvasPoint(Vec2 canvasPoint) const {
    CanvasMapping m = ToCanvas();
    float det = m.u.x * m.v.y - m.u.y * m.v.x;
    if (std::fabs(det) < 1e-12f) return false;  // scaled to nothing, or seen edge-on
    Vec2 d = canvasPoint - m.origin;
    // Solves d = x·u + y·v for the local point: u (2, 0), v (0, 2) and d (10, 6) give det 4 and
    // local (5, 3).
    Vec2 local{(d.x * m.v.y - d.y * m.v.x) / det, (m.u.x * d.y - m.u.y * d.x) / det};
    return rect().Contains(local);
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint, Vec2 screenSize) const {
    return ContainsCanvasPoint(Letterbox::For(screenSize).ToCanvas(screenPoint));
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
    return ContainsScreenPoint(screenPoint, Input::screenSize());
}

}  // namespace engine
