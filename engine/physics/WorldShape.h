#pragma once
#include "engine/Math.h"
#include "engine/physics/Ray.h"

namespace engine {

enum class ColliderShape { Box, Sphere };

// A collider's volume in world space at one moment: an oriented box or a sphere, with the
// axis-aligned box that encloses it.
struct WorldShape {
    ColliderShape kind = ColliderShape::Box;
    Vec3 center;
    Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: unit axes of its faces
    Vec3 half;                                         // box: half extents along axis[]
    bool aligned = true;                               // box: its axes are the world's
    float radius = 0;                                  // sphere
    Bounds bounds;
    Vec3 reach;  // the bounds are center ± reach

    static WorldShape Box(Vec3 center, Quat rotation, Vec3 halfExtents);
    static WorldShape Sphere(Vec3 center, float radius);
    // The same shape around another centre: what Box or Sphere would build there.
    void MoveTo(Vec3 c) {
        center = c;
        bounds = {c - reach, c + reach};
    }

    bool operator==(const WorldShape&) const = default;
};

// Whether two shapes share some volume (touching is not overlapping).
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);
// The entry distance of a ray into the shape when it is at most `maxDistance`; a ray that starts
// inside the shape does not hit it. `direction` must be of unit length.
bool RaycastShape(const WorldShape& s, Vec3 origin, Vec3 direction, float maxDistance, float& distance,
                  Vec3& normal);

}  // namespace engine
