/*
 * Turns a few track points into a smooth series of positions. The track is first extended by a
 * control point at each end, because every curve section needs four neighbouring points, and the
 * curve is then sampled at even ratios.
 */
#include "scene/Bezier.h"

#include <algorithm>
#include <cmath>

using engine::Vec3;

void Bezier::PathControlPointGenerator(std::span<const Vec3> p, std::vector<Vec3>& v) {
    const std::size_t L = p.size();
    v.assign(L + 2, Vec3{});
    if (L == 0) return;
    for (std::size_t i = 0; i < L; ++i) v[i + 1] = p[i];
    if (L == 1) {
        v[0] = v[2] = v[1];
        return;
    }
    // Mirrors the neighbouring point through each end, so the curve leaves and arrives along the
    // first and last segments.
    v[0] = v[1] + (v[1] - v[2]);
    v[L + 1] = v[L] + (v[L] - v[L - 1]);
    // When the ends coincide, the mirrored points are replaced by the neighbours from the other
    // end, which makes the loop join smoothly.
    if ((v[1] - v[L]).SqrLength() < 1e-10f) {
        v[0] = v[L - 1];
        v[L + 1] = v[2];
    }
}

Vec3 Bezier::Interp(std::span<const Vec3> c, float t) {
    const int len = static_cast<int>(c.size());
    if (len < 4) return len > 1 ? c[1] : (len == 1 ? c[0] : Vec3{});
    const int s = len - 3;
    // floor without a library call: truncation, one lower for a negative fraction.
    const float x = t * static_cast<float>(s);
    int whole = static_cast<int>(x);
    if (static_cast<float>(whole) > x) --whole;
    // Five control points make two sections. At t = 1, x is 2, so i is held at 1 and u becomes 1,
    // the end of the last section.
    const int i = std::min(whole, len - 4);
    const float u = x - static_cast<float>(i);
    const Vec3 a = c[static_cast<std::size_t>(i)], b = c[static_cast<std::size_t>(i + 1)];
    const Vec3 cc = c[static_cast<std::size_t>(i + 2)], d = c[static_cast<std::size_t>(i + 3)];
    const float u2 = u * u, u3 = u2 * u;
    return ((-a + b * 3.0f - cc * 3.0f + d) * u3 + (a * 2.0f - b * 5.0f + cc * 4.0f - d) * u2 + (cc - a) * u +
            b * 2.0f) *
           0.5f;
}

void Bezier::GetTrackPoint(std::span<const Vec3> track, std::vector<Vec3>& out) {
    // Kept between calls on each thread so that its storage is reused.
    thread_local std::vector<Vec3> control;
    PathControlPointGenerator(track, control);
    const int n = static_cast<int>(track.size()) * baseCount;
    // An empty track still yields one default position; four points yield 13.
    out.resize(static_cast<std::size_t>(n) + 1);
    if (track.empty()) return;
    out[0] = track.front();
    for (int i = 1; i < n; ++i)
        out[static_cast<std::size_t>(i)] = Interp(control, static_cast<float>(i) / static_cast<float>(n));
    // Both ends are copied from the track, so they are exact and free of rounding.
    out[static_cast<std::size_t>(n)] = track.back();
}

std::vector<Vec3> Bezier::GetTrackPoint(std::span<const Vec3> track) {
    std::vector<Vec3> out;
    GetTrackPoint(track, out);
    return out;
}
