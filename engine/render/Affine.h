#pragma once
#include "engine/Math.h"

namespace engine::render {

// A 3 × 4 affine transform (rotation, scale and shear in the columns, then a translation), enough
// for composing a scene's transforms without going through each object's parent chain.
struct Affine {
    Vec3 cx{1, 0, 0}, cy{0, 1, 0}, cz{0, 0, 1}, t{};

    static Affine Identity() { return {}; }
    // Translation, then rotation, then scale: how a transform places its local space.
    static Affine TRS(Vec3 position, Quat rotation, Vec3 scale) {
        Affine a;
        a.cx = rotation.Rotate({scale.x, 0, 0});
        a.cy = rotation.Rotate({0, scale.y, 0});
        a.cz = rotation.Rotate({0, 0, scale.z});
        a.t = position;
        return a;
    }
    Vec3 Point(Vec3 p) const { return t + cx * p.x + cy * p.y + cz * p.z; }
    Vec3 Direction(Vec3 d) const { return cx * d.x + cy * d.y + cz * d.z; }
    Affine operator*(const Affine& o) const {
        Affine r;
        r.cx = Direction(o.cx);
        r.cy = Direction(o.cy);
        r.cz = Direction(o.cz);
        r.t = Point(o.t);
        return r;
    }
    // Negative for a mirrored transform (which turns the winding of faces around).
    float Determinant() const { return Dot(cx, Cross(cy, cz)); }
};

}  // namespace engine::render
