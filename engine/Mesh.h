#pragma once
#include "engine/Component.h"
#include "engine/Enum.h"
#include "engine/Math.h"

namespace engine {

// The low-poly shapes the renderer can draw. Cylinders and cones stand along local y (a cone's
// tip at +y); a quad lies in the local x-y plane facing -z, towards a camera looking along +z.
enum class MeshShape { Box, Cylinder, Cone, Sphere, Quad };

// What the renderer draws for an object: a shape of `size` (its full extent in local units,
// before the transform's scale) centred on `offset`, in one flat colour.
class MeshRenderer : public Component {
public:
    MeshShape shape() const { return shape_; }
    void SetShape(MeshShape value) { shape_ = value; }
    Vec3 size() const { return size_; }
    void SetSize(Vec3 value) { size_ = value; }
    Color color() const { return color_; }
    void SetColor(Color value) { color_ = value; }
    Vec3 offset() const { return offset_; }
    void SetOffset(Vec3 value) { offset_ = value; }
    bool visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }

private:
    MeshShape shape_ = MeshShape::Box;
    Vec3 size_{1, 1, 1};
    Color color_ = Color::White();
    Vec3 offset_{};
    bool visible_ = true;
};

}  // namespace engine

FW_ENUM_NAMES(engine::MeshShape, {engine::MeshShape::Box, "Box"}, {engine::MeshShape::Cylinder, "Cylinder"},
              {engine::MeshShape::Cone, "Cone"}, {engine::MeshShape::Sphere, "Sphere"},
              {engine::MeshShape::Quad, "Quad"});
