#pragma once
#include <span>
#include <vector>

#include "engine/Math.h"

// Uniform Catmull-Rom curves used by the arc flights.
class Bezier {
public:
    // Samples per track point.
    static constexpr int baseCount = 3;

    // track.size() × baseCount + 1 positions from the first track point to the last.
    static void GetTrackPoint(std::span<const engine::Vec3> track, std::vector<engine::Vec3>& out);
    static std::vector<engine::Vec3> GetTrackPoint(std::span<const engine::Vec3> track);
    // The track with an outer control point added at each end (a closed track wraps around).
    static void PathControlPointGenerator(std::span<const engine::Vec3> points, std::vector<engine::Vec3>& out);
    // The curve through c[1] … c[len-2] at ratio t (not clamped: past 1 the last section goes on).
    static engine::Vec3 Interp(std::span<const engine::Vec3> c, float t);
};
