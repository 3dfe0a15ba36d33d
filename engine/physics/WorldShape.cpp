/*
 * Builds boxes and spheres in world space and answers overlap and ray queries on them. The two
 * builders fill in the enclosing bounds along with the shape, and the overlap query depends on
 * that: it rejects by bounds first, then picks an exact test by the pair of kinds. The ray query
 * skips the bounds and works directly on centre, axes and extents. The overlap comparisons below
 * are strict, so exact contact counts as apart.
 */
#include "engine/physics/WorldShape.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Separating-axis test of two oriented boxes.
bool BoxesOverlap(const WorldShape& a, const WorldShape& b) {
    // For two aligned boxes the bounds are the boxes themselves, so the nine edge axes can be
    // skipped.
    if (a.aligned && b.aligned) return a.bounds.Overlaps(b.bounds);
    // A small bias keeps near-parallel edge pairs from producing a false separating axis.
    constexpr float kBias = 1e-6f;
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cosines between the axes of a and b; they carry lengths from one box's frame to the
            // other's without building a matrix.
            r[i][j] = Dot(a.axis[i], b.axis[j]);
            absR[i][j] = std::fabs(r[i][j]) + kBias;
        }
    Vec3 d = b.center - a.center;
    float t[3] = {Dot(d, a.axis[0]), Dot(d, a.axis[1]), Dot(d, a.axis[2])};
    float ea[3] = {a.half.x, a.half.y, a.half.z};
    float eb[3] = {b.half.x, b.half.y, b.half.z};
    for (int i = 0; i < 3; ++i) {
        float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        // The centres lie further apart along this axis than both boxes reach together, so one
        // separating axis is enough to stop.
        if (std::fabs(t[i]) >= ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        // Projects d on b's axis j, using its components t in a's frame.
        float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(tj) >= ra + eb[j]) return false;
    }
    // Axes a_i x b_j.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // Box a's own edge i is perpendicular to the cross axis and adds nothing, hence only
            // i1 and i2. The axis is not normalized, since its length scales both sides alike. For
            // parallel edges it shrinks to zero, and without the bias the test could become 0 >= 0
            // and report a gap.
            float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            float tl = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(tl) >= ra + rb) return false;
        }
    }
    return true;
}

bool BoxSphereOverlap(const WorldShape& box, const WorldShape& sphere) {
    Vec3 d = sphere.center - box.center;
    float h[3] = {box.half.x, box.half.y, box.half.z};
    float sq = 0;
    for (int i = 0; i < 3; ++i) {
        float along = Dot(d, box.axis[i]);
        // Only the part beyond the face counts: with a half extent of 1, a centre 1.5 along adds
        // 0.5 squared, while one 0.3 along adds nothing.
        float outside = std::fabs(along) - h[i];
        if (outside > 0) sq += outside * outside;
    }
    return sq < sphere.radius * sphere.radius;
}

}  // namespace

WorldShape WorldShape::Box(Vec3 center, Quat rotation, Vec3 halfExtents) {
    WorldShape s;
    s.kind = ColliderShape::Box;
    s.center = center;
    // A mirrored scale can make extents negative; the tests need them positive.
    s.half = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)};
    // With no vector part there is no turn, whatever the sign of w, so the default axes stay
    // exact.
    const bool identity = rotation.x == 0 && rotation.y == 0 && rotation.z == 0;
    if (!identity) {
        s.axis[0] = rotation.Rotate({1, 0, 0}).Normalized();
        s.axis[1] = rotation.Rotate({0, 1, 0}).Normalized();
        s.axis[2] = rotation.Rotate({0, 0, 1}).Normalized();
        // A turn too small to show leaves the axes the world's.
        s.aligned = s.axis[0] == Vec3{1, 0, 0} && s.axis[1] == Vec3{0, 1, 0} && s.axis[2] == Vec3{0, 0, 1};
    }
    float h[3] = {s.half.x, s.half.y, s.half.z};
    Vec3 reach;
    for (int i = 0; i < 3; ++i) {
        Vec3 a = s.axis[i] * h[i];
        // Sums how far each half edge extends along the world axes. A box with half extents of 1
        // turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 in x and z.
        reach += Vec3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    }
    s.reach = reach;
    s.bounds = {center - reach, center + reach};
    return s;
}

WorldShape WorldShape::Sphere(Vec3 center, float radius) {
    WorldShape s;
    s.kind = ColliderShape::Sphere;
    s.center = center;
    s.radius = std::fabs(radius);
    Vec3 r{s.radius, s.radius, s.radius};
    s.reach = r;
    s.bounds = {center - r, center + r};
    return s;
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
    if (!a.bounds.Overlaps(b.bounds)) return false;
    if (a.kind == ColliderShape::Sphere && b.kind == ColliderShape::Sphere) {
        float r = a.radius + b.radius;
        return (a.center - b.center).SqrLength() < r * r;
    }
    if (a.kind == ColliderShape::Box && b.kind == ColliderShape::Box) return BoxesOverlap(a, b);
    return a.kind == ColliderShape::Box ? BoxSphereOverlap(a, b) : BoxSphereOverlap(b, a);
}

bool RaycastShape(const WorldShape& s, Vec3 origin, Vec3 dir, float maxDistance, float& distance, Vec3& normal) {
    if (s.kind == ColliderShape::Sphere) {
        Vec3 m = origin - s.center;
        // Solves t² + 2bt + c = 0, which has this short form because dir is a unit vector. From 5
        // units in front of a sphere of radius 1, b = -5, c = 24 and disc = 1, so t = 4, the
        // nearer root.
        float b = Dot(m, dir);
        float c = m.SqrLength() - s.radius * s.radius;
        if (c <= 0) return false;  // starts inside (or on) the sphere
        if (b > 0) return false;   // pointing away
        float disc = b * b - c;
        if (disc < 0) return false;
        float t = -b - std::sqrt(disc);
        if (t < 0 || t > maxDistance) return false;
        distance = t;
        normal = (origin + dir * t - s.center).Normalized();
        return true;
    }
    // Slabs in the box's own frame; faces of zero thickness (flat quads) still count.
    Vec3 rel = origin - s.center;
    float h[3] = {s.half.x, s.half.y, s.half.z};
    float tmin = -std::numeric_limits<float>::infinity();
    float tmax = std::numeric_limits<float>::infinity();
    int entryAxis = -1;
    float entrySign = 0;
    for (int i = 0; i < 3; ++i) {
        float o = Dot(rel, s.axis[i]);
        float d = Dot(dir, s.axis[i]);
        // A ray parallel to this pair of faces never crosses them: it misses if it runs outside
        // them, otherwise the other axes decide. This also avoids dividing by zero.
        if (std::fabs(d) < 1e-12f) {
            if (std::fabs(o) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o) / d, t2 = (h[i] - o) / d;
        float sign = -1;  // entering through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        // The ray is inside the box only once it has entered all the slabs, so the latest entry
        // gives the distance and the face hit.
        if (t1 > tmin) {
            tmin = t1;
            entryAxis = i;
            entrySign = sign;
        }
        tmax = std::min(tmax, t2);
        // Strict, so that a flat box, whose entry and exit coincide, can still be hit.
        if (tmin > tmax) return false;
    }
    if (entryAxis < 0 || tmin < 0 || tmin > maxDistance) return false;  // inside, behind or too far
    distance = tmin;
    normal = s.axis[entryAxis] * entrySign;
    return true;
}

}  // namespace engine
