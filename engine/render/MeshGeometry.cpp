/*
 * Builds the faces of five unit shapes and hands them out by MeshShape value. Each builder appends
 * polygons through AddFace, which stores a face as a run of consecutive vertices. Corners are
 * repeated for each face rather than shared, and their order decides which way the face looks, so
 * reordering points can turn a face inside out.
 */
#include "engine/render/MeshGeometry.h"

#include <array>
#include <cmath>

namespace engine::render {

namespace {

// Few sides: the factory's look is deliberately faceted, and fewer faces sort more reliably.
constexpr int kRoundSides = 12;
constexpr int kSphereRings = 6;

void AddFace(ShapeGeometry& g, std::initializer_list<Vec3> points) {
    ShapeGeometry::Face f;
    // Taken before the points are appended, so it indexes the first of them. Sixteen bits limit a
    // shape to 65535 vertices; the sphere, the largest here, has 264.
    f.first = static_cast<uint16_t>(g.vertices.size());
    f.count = static_cast<uint16_t>(points.size());
    for (Vec3 p : points) g.vertices.push_back(p);
    g.faces.push_back(f);
}

void AddFace(ShapeGeometry& g, const std::vector<Vec3>& points) {
    ShapeGeometry::Face f;
    f.first = static_cast<uint16_t>(g.vertices.size());
    f.count = static_cast<uint16_t>(points.size());
    g.vertices.insert(g.vertices.end(), points.begin(), points.end());
    g.faces.push_back(f);
}

ShapeGeometry Box() {
    ShapeGeometry g;
    const float h = 0.5f;
    // The order sets the normal: the edges from the first corner are (0, 1, 0) and (1, 1, 0),
    // whose cross product is (0, 0, -1).
    AddFace(g, {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}});  // -z
    AddFace(g, {{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}});      // +z
    AddFace(g, {{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}});  // -x
    AddFace(g, {{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}});      // +x
    AddFace(g, {{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}});      // +y
    AddFace(g, {{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}});  // -y
    return g;
}

// Steps of 30 degrees from +x towards +z; i = kRoundSides comes back to the start, which closes
// the last side.
Vec3 Ring(int i, float y, float r) {
    float a = 2 * kPi * static_cast<float>(i) / kRoundSides;
    return {std::cos(a) * r, y, std::sin(a) * r};
}

ShapeGeometry Cylinder() {
    ShapeGeometry g;
    std::vector<Vec3> top, bottom;
    for (int i = 0; i < kRoundSides; ++i) {
        AddFace(g, {Ring(i, -0.5f, 0.5f), Ring(i, 0.5f, 0.5f), Ring(i + 1, 0.5f, 0.5f), Ring(i + 1, -0.5f, 0.5f)});
        // Counted backwards, because rising i winds a cap to face down, as the bottom needs.
        top.push_back(Ring(kRoundSides - i, 0.5f, 0.5f));
        bottom.push_back(Ring(i, -0.5f, 0.5f));
    }
    AddFace(g, top);
    AddFace(g, bottom);
    return g;
}

ShapeGeometry Cone() {
    ShapeGeometry g;
    std::vector<Vec3> bottom;
    const Vec3 tip{0, 0.5f, 0};
    for (int i = 0; i < kRoundSides; ++i) {
        AddFace(g, {Ring(i + 1, -0.5f, 0.5f), Ring(i, -0.5f, 0.5f), tip});
        bottom.push_back(Ring(i, -0.5f, 0.5f));
    }
    AddFace(g, bottom);
    return g;
}

ShapeGeometry Sphere() {
    ShapeGeometry g;
    auto at = [](int ring, int i) {
        float phi = kPi * static_cast<float>(ring) / kSphereRings;  // 0 at the top
        float a = 2 * kPi * static_cast<float>(i) / kRoundSides;
        float r = 0.5f * std::sin(phi);
        return Vec3{std::cos(a) * r, 0.5f * std::cos(phi), std::sin(a) * r};
    };
    for (int ring = 0; ring < kSphereRings; ++ring)
        for (int i = 0; i < kRoundSides; ++i) {
            // At the poles the ring radius shrinks to nothing, so a quad would have two coinciding
            // corners; triangles keep the normal well defined.
            if (ring == 0) AddFace(g, {at(1, i + 1), at(1, i), at(0, i)});
            else if (ring == kSphereRings - 1) AddFace(g, {at(ring, i), at(ring, i + 1), at(ring + 1, i)});
            else AddFace(g, {at(ring + 1, i + 1), at(ring + 1, i), at(ring, i), at(ring, i + 1)});
        }
    return g;
}

ShapeGeometry Quad() {
    ShapeGeometry g;
    const float h = 0.5f;
    AddFace(g, {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}});  // faces -z
    g.doubleSided = true;
    return g;
}

}  // namespace

const ShapeGeometry& GeometryOf(MeshShape shape) {
    // Indexed by the enum's numeric value, so this order must match that of MeshShape.
    static const std::array<ShapeGeometry, 5> shapes{Box(), Cylinder(), Cone(), Sphere(), Quad()};
    auto i = static_cast<std::size_t>(shape);
    // Values out of range, negative ones included after the cast, fall back to the box.
    return shapes[i < shapes.size() ? i : 0];
}

}  // namespace engine::render
