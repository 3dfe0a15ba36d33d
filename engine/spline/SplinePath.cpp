/*
 * Turns authored points into a smooth world-space curve and converts between fractions, distances
 * and positions along it. Queries first call EnsureCurrent, which rebuilds the world points,
 * segments and cumulative length table if they are out of date. EvaluateNear then turns a fraction
 * into a distance, finds the table interval around it and passes the matching segment and
 * parameter to SegmentPoint. These caches are refilled inside const methods, so even queries on
 * one path must not run on two threads at once.
 */
#include "engine/spline/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/spline/SplineFollower.h"

namespace engine {

namespace {
// Samples per segment for the arc-length table.
constexpr std::size_t kSamples = 32;

bool SameQuat(Quat a, Quat b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

// In double: differences of floats are exact there, so a straight path measures its true length.
double LengthBetween(Vec3 a, Vec3 b) {
    double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y,
           dz = static_cast<double>(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

SplinePath::~SplinePath() { OnDestroy(); }

void SplinePath::OnDestroy() {
    // Clears the pointers directly: going through SetSpline would erase from this list while it is
    // being walked.
    for (SplineFollower* f : followers_) f->spline_ = nullptr;
    followers_.clear();
}

void SplinePath::SetPoints(std::vector<Vec3> points, SplineSpace space) {
    points_ = std::move(points);
    space_ = space;
    // Only marks the curve; the next query rebuilds it, so several changes in a row cost one
    // rebuild.
    dirty_ = true;
}

Vec3 SplinePath::WorldPoint(int index) const {
    EnsureCurrent();
    if (index < 0 || index >= static_cast<int>(world_.size())) return {};
    return world_[static_cast<std::size_t>(index)];
}

void SplinePath::EnsureCurrent() const {
    if (space_ == SplineSpace::Local && transform()) {
        const Transform* t = transform();
        Vec3 p = t->position(), s = t->lossyScale();
        Quat r = t->rotation();
        // Compared exactly, so even a tiny move rebuilds the curve. The values stored are those
        // the rebuild below will use.
        if (!(p == builtPosition_) || !(s == builtScale_) || !SameQuat(r, builtRotation_)) {
            builtPosition_ = p;
            builtRotation_ = r;
            builtScale_ = s;
            dirty_ = true;
        }
    }
    if (dirty_) Rebuild();
}

void SplinePath::Rebuild() const {
    dirty_ = false;
    world_.clear();
    const Transform* t = transform();
    for (Vec3 p : points_) world_.push_back(space_ == SplineSpace::Local && t ? t->TransformPoint(p) : p);
    segments_.clear();
    lengths_.clear();
    // With fewer than two points the segment and length tables stay empty, which the queries must
    // check before reading them.
    if (world_.size() < 2) return;
    // Centripetal Catmull-Rom between world_[seg] and world_[seg + 1]; the ends are extended by
    // mirroring, so a two-point path is a straight line.
    const std::size_t n = world_.size();
    for (std::size_t seg = 0; seg + 1 < n; ++seg) {
        Segment s{};
        s.p1 = world_[seg];
        s.p2 = world_[seg + 1];
        float d12 = Distance(s.p1, s.p2);
        // Coinciding ends would make the middle knot interval zero and SegmentPoint divide by it.
        // The segment is still stored, so that segment indexes keep matching point indexes.
        s.degenerate = d12 < 1e-6f;
        if (!s.degenerate) {
            // A missing neighbour is mirrored through the end point: ends at x = 0 and x = 2 give
            // outer points at x = -2 and x = 4.
            s.p0 = seg > 0 ? world_[seg - 1] : s.p1 * 2.0f - s.p2;
            s.p3 = seg + 2 < n ? world_[seg + 2] : s.p2 * 2.0f - s.p1;
            // A repeated neighbour would make a zero knot interval: mirror instead.
            if (Distance(s.p0, s.p1) < 1e-6f) s.p0 = s.p1 * 2.0f - s.p2;
            if (Distance(s.p2, s.p3) < 1e-6f) s.p3 = s.p2 * 2.0f - s.p1;
            s.t0 = 0;
            // Each knot interval is the square root of the distance between its points: distances
            // 4, 9 and 4 give knots 0, 2, 5 and 7.
            s.t1 = s.t0 + std::sqrt(Distance(s.p0, s.p1));
            s.t2 = s.t1 + std::sqrt(d12);
            s.t3 = s.t2 + std::sqrt(Distance(s.p2, s.p3));
        }
        segments_.push_back(s);
    }
    // Entry seg * kSamples + k is the length up to sample k of that segment. Three points give 65
    // entries, with the middle point at entry 32.
    lengths_.push_back(0);
    double total = 0;
    for (std::size_t seg = 0; seg + 1 < world_.size(); ++seg) {
        Vec3 prev = world_[seg];
        for (std::size_t k = 1; k <= kSamples; ++k) {
            // The last sample is the authored point itself, so neighbouring segments meet without
            // a rounding gap.
            Vec3 next = k == kSamples ? world_[seg + 1] : SegmentPoint(seg, static_cast<float>(k) / kSamples);
            total += LengthBetween(prev, next);
            lengths_.push_back(total);
            prev = next;
        }
    }
}

Vec3 SplinePath::SegmentPoint(std::size_t seg, float u) const {
    const Segment& s = segments_[seg];
    if (s.degenerate) return LerpUnclamped(s.p1, s.p2, u);
    const Vec3 p0 = s.p0, p1 = s.p1, p2 = s.p2, p3 = s.p3;
    const float t0 = s.t0, t1 = s.t1, t2 = s.t2, t3 = s.t3;
    // Maps u from 0 … 1 onto the middle interval: knots 2 and 5 with u = 0.5 give t = 3.5. The
    // repeated blends below yield p1 at u = 0 and p2 at u = 1.
    float t = t1 + (t2 - t1) * u;
    Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

Vec3 SplinePath::Evaluate(double fraction) const {
    std::size_t near = 0;
    return EvaluateNear(fraction, near);
}

// The last sample at or before `distance` (that upper_bound finds, less one), walking from `near`
// when it is close.
std::size_t SplinePath::SampleBefore(double distance, std::size_t near) const {
    // A few steps from `near` either way, then the binary search.
    constexpr int kWalk = 8;
    // The hint may come from a longer table, before a rebuild or on another path, so it is capped
    // first. The table must not be empty here.
    std::size_t i = std::min(near, lengths_.size() - 1);
    for (int step = 0; step < kWalk; ++step) {
        if (lengths_[i] > distance) {
            if (i == 0) return 0;
            --i;
        } else if (i + 1 < lengths_.size() && lengths_[i + 1] <= distance) {
            ++i;
        } else {
            return i;
        }
    }
    // Picks the same sample as the walk: among equal lengths, as a degenerate segment produces,
    // both take the last.
    const auto after = std::upper_bound(lengths_.begin(), lengths_.end(), distance);
    return after == lengths_.begin() ? 0 : static_cast<std::size_t>(after - lengths_.begin()) - 1;
}

Vec3 SplinePath::EvaluateNear(double fraction, std::size_t& near) const {
    EnsureCurrent();
    if (world_.empty()) return transform() ? transform()->position() : Vec3{};
    // The ends return the authored points themselves, without going through the table.
    if (world_.size() == 1 || fraction <= 0) return world_.front();
    if (fraction >= 1) return world_.back();
    const double total = lengths_.back();
    if (total <= 0) return world_.front();
    const double d = fraction * total;
    near = SampleBefore(d, near);
    // Rounding can bring d up to the full length and so to the last entry; the cap keeps i + 1
    // inside the table.
    const std::size_t i = std::min(near, lengths_.size() - 2);
    double span = lengths_[i + 1] - lengths_[i];
    double within = span > 0 ? (d - lengths_[i]) / span : 0;
    std::size_t seg = i / kSamples;
    // Sample 40 with within = 0.5 lies in segment 1, at u = (8 + 0.5) / 32 = 0.265625.
    double u = (static_cast<double>(i % kSamples) + within) / kSamples;
    return SegmentPoint(seg, static_cast<float>(u));
}

float SplinePath::CalculateLength(double from, double to) const {
    EnsureCurrent();
    if (lengths_.empty()) return 0;
    if (from > to) std::swap(from, to);
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    // Fractions are proportional to length, so no table search is needed: 0.25 to 0.75 of a length
    // of 20 is 10.
    return static_cast<float>((to - from) * lengths_.back());
}

double SplinePath::Travel(double from, float distance, SplineDirection direction) const {
    EnsureCurrent();
    from = std::clamp(from, 0.0, 1.0);
    if (distance == 0) return from;
    double signedDistance = direction == SplineDirection::Forward ? distance : -static_cast<double>(distance);
    const double total = lengths_.empty() ? 0 : lengths_.back();
    // A path of no length is crossed by any step.
    if (total <= 0) return signedDistance > 0 ? 1.0 : 0.0;
    // On a length of 20, going 4 backward from 0.5 gives 0.3. Clamping makes arrival exactly 0 or
    // 1, which SplineFollower::Update compares against.
    return std::clamp(from + signedDistance / total, 0.0, 1.0);
}

double SplinePath::FractionAtDistance(float distance) const {
    EnsureCurrent();
    const double total = lengths_.empty() ? 0 : lengths_.back();
    if (total <= 0) return distance > 0 ? 1.0 : 0.0;
    // Lengths are handed out in single precision: the full length read back must be the end.
    if (distance >= static_cast<float>(total)) return 1.0;
    // A negative distance gives 0, the start.
    return std::clamp(distance / total, 0.0, 1.0);
}

}  // namespace engine
