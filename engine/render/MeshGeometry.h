#pragma once
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Mesh.h"

namespace engine::render {

// The faces of one low-poly shape in its own unit space (a 1 × 1 × 1 extent centred on the
// origin). Every face is a convex polygon whose outward normal is (v1 - v0) × (v2 - v0), so the
// renderer can cull back faces and shade each face by its orientation.
struct ShapeGeometry {
    struct Face {
        uint16_t first = 0, count = 0;  // into `vertices`
    };
    std::vector<Vec3> vertices;
    std::vector<Face> faces;
    bool doubleSided = false;  // quads are seen from both sides
};

// The shared geometry of a shape; built once.
const ShapeGeometry& GeometryOf(MeshShape shape);

}  // namespace engine::render
