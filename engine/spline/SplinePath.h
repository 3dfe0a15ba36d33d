#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Enum.h"
#include "engine/Math.h"

namespace engine {

class SplineFollower;

enum class SplineDirection { Forward, Backward };
// Whether authored points are world positions or local to the path's object (and move with it).
enum class SplineSpace { World, Local };

// A smooth curve through authored points (centripetal Catmull-Rom), parameterised by arc length:
// fraction 0 is the first point, 1 the last, and equal steps of fraction cover equal distances.
class SplinePath : public Component {
public:
    ~SplinePath() override;

    void SetPoints(std::vector<Vec3> points, SplineSpace space = SplineSpace::World);
    const std::vector<Vec3>& points() const { return points_; }
    SplineSpace space() const { return space_; }
    int pointCount() const { return static_cast<int>(points_.size()); }
    // An authored point in world space.
    Vec3 WorldPoint(int index) const;

    // World position at a fraction of the way (clamped to 0 … 1).
    Vec3 Evaluate(double fraction) const;
    // Length of the stretch between two fractions; the smaller one is taken as its start.
    float CalculateLength(double from = 0.0, double to = 1.0) const;
    // The fraction reached by travelling `distance` from `from` in `direction` (a negative
    // distance goes the other way); stops exactly at 0 and 1.
    double Travel(double from, float distance, SplineDirection direction = SplineDirection::Forward) const;
    // The fraction at a distance from the start.
    double FractionAtDistance(float distance) const;

    void OnDestroy() override;

private:
    friend class SplineFollower;
    // A segment's control points and knots, fixed while the curve is: a point on it costs only
    // the blend of its four points.
    struct Segment {
        Vec3 p0, p1, p2, p3;
        float t0, t1, t2, t3;
        bool degenerate;  // its ends coincide: a straight blend of them
    };
    void Rebuild() const;
    void EnsureCurrent() const;
    // Evaluate, looking for the sample around the fraction from `near` on (the one found last by
    // a follower that moves a little each frame) and leaving it there.
    Vec3 EvaluateNear(double fraction, std::size_t& near) const;
    std::size_t SampleBefore(double distance, std::size_t near) const;
    Vec3 SegmentPoint(std::size_t segment, float t) const;

    std::vector<Vec3> points_;
    SplineSpace space_ = SplineSpace::World;
    std::vector<SplineFollower*> followers_;  // told when this path goes away

    // The curve in world space and its cumulative sampled length, rebuilt when the points change
    // or, for local points, when the object moves.
    mutable std::vector<Vec3> world_;
    mutable std::vector<Segment> segments_;
    mutable std::vector<double> lengths_;
    mutable bool dirty_ = true;
    mutable Vec3 builtPosition_;
    mutable Quat builtRotation_;
    mutable Vec3 builtScale_;
};

}  // namespace engine

FW_ENUM_NAMES(engine::SplineDirection, {engine::SplineDirection::Forward, "Forward"},
              {engine::SplineDirection::Backward, "Backward"});
FW_ENUM_NAMES(engine::SplineSpace, {engine::SplineSpace::World, "World"}, {engine::SplineSpace::Local, "Local"});
