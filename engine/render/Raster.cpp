/*
 * Turns outlines into antialiased pixels on a CPU-side bitmap. The contour builders approximate
 * curves with straight segments, and a stroke becomes a set of quads and discs. FillContours cuts
 * such outlines into edges, walks the pixel rows from top to bottom, sums the coverage of sampled
 * spans into one row buffer and blends the colour once per pixel. Strokes depend on their pieces
 * being wound alike, since the fill adds up edge directions.
 */
#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Sub-scanlines per pixel row: vertical antialiasing; horizontal coverage is exact per span.
constexpr int kSubRows = 8;

// Shoelace sum. With y pointing down, a positive result means clockwise on screen: (0,0), (1,0),
// (1,1) gives 0.5.
float SignedArea(const Contour& c) {
    float a = 0;
    for (std::size_t i = 0, n = c.size(); i < n; ++i) {
        const PointF& p = c[i];
        const PointF& q = c[(i + 1) % n];
        a += p.x * q.y - q.x * p.y;
    }
    return a * 0.5f;
}

void Orient(Contour& c) {
    if (SignedArea(c) < 0) std::reverse(c.begin(), c.end());
}

int Segments(float radiusPx, float fraction) {
    // About one segment per 3 pixels of arc keeps circles round at any size.
    float arc = 2 * kPi * std::max(radiusPx, 0.0f) * fraction;
    // A full circle of radius 10 has an arc of 62.8, so 21 segments; a quarter of radius 4 gets 3.
    // The lower bounds keep tiny shapes from collapsing, and 256 caps huge ones.
    return std::clamp(static_cast<int>(std::ceil(arc / 3.0f)), fraction >= 1 ? 8 : 2, 256);
}

// Stored with ya < yb whichever way the outline ran; dir keeps the original direction, 1 for
// growing y and -1 for shrinking.
struct Edge {
    float xa, ya, xb, yb;
    int dir;
};

struct Crossing {
    float x;
    int dir;
};

// `cov` has one spare slot past the last pixel so a span ending exactly at the edge needs no test.
void AddSpan(std::vector<float>& cov, float a, float b, float weight) {
    const float w = static_cast<float>(cov.size() - 1);
    a = std::max(a, 0.0f);
    b = std::min(b, w);
    if (b <= a) return;
    // A span from 1.25 to 3.5 gives pixel 1 three quarters of the weight, pixel 2 all of it and
    // pixel 3 half.
    int ia = static_cast<int>(a), ib = static_cast<int>(b);
    if (ia == ib) {
        cov[ia] += (b - a) * weight;
        return;
    }
    cov[ia] += (static_cast<float>(ia + 1) - a) * weight;
    for (int i = ia + 1; i < ib; ++i) cov[i] += weight;
    cov[ib] += (b - static_cast<float>(ib)) * weight;
}

// Clamping comes before the rounding half, so 255 becomes 255.5 and still truncates to 255 instead
// of wrapping.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

void BlendOver(Rgba8& d, Rgba8 s, float coverage) {
    float sa = s.a / 255.0f * coverage;
    // Also keeps oa above zero for the division below.
    if (sa <= 0) return;
    float da = d.a / 255.0f;
    float oa = sa + da * (1 - sa);
    // Straight alpha needs the weighted sum divided by the resulting alpha: half-covered red over
    // an empty pixel stays full red at half alpha.
    auto mix = [&](uint8_t sc, uint8_t dc) { return Channel((sc * sa + dc * da * (1 - sa)) / oa); };
    d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), Channel(oa * 255.0f)};
}

}  // namespace

bool Bitmap::AnyInk() const {
    return std::any_of(px_.begin(), px_.end(), [](const Rgba8& p) { return p.a != 0; });
}

bool Bitmap::Opaque() const {
    // all_of is true for an empty range, so an empty bitmap is ruled out first.
    return !px_.empty() && std::all_of(px_.begin(), px_.end(), [](const Rgba8& p) { return p.a == 255; });
}

void FillContours(Bitmap& target, const std::vector<Contour>& contours, Rgba8 colour) {
    if (colour.a == 0 || target.width() <= 0 || target.height() <= 0) return;
    std::vector<Edge> edges;
    float top = 1e30f, bottom = -1e30f;
    for (const Contour& c : contours) {
        for (std::size_t i = 0, n = c.size(); n >= 3 && i < n; ++i) {
            PointF p = c[i], q = c[(i + 1) % n];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) continue;
            // A level edge crosses no sample row, and its zero height would be a divisor in the
            // crossing formula.
            if (p.y == q.y) continue;
            if (p.y < q.y) edges.push_back({p.x, p.y, q.x, q.y, 1});
            else edges.push_back({q.x, q.y, p.x, p.y, -1});
            top = std::min({top, p.y, q.y});
            bottom = std::max({bottom, p.y, q.y});
        }
    }
    if (edges.empty()) return;
    int y0 = std::max(0, static_cast<int>(std::floor(top)));
    int y1 = std::min(target.height() - 1, static_cast<int>(std::ceil(bottom)));
    // Edges enter an active list as the rows reach them, so a row only looks at its own edges.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.ya < b.ya; });
    std::size_t next = 0;
    std::vector<const Edge*> active;
    std::vector<float> cov(static_cast<std::size_t>(target.width()) + 1, 0.0f);
    std::vector<Crossing> xs;
    for (int y = y0; y <= y1; ++y) {
        const float rowTop = static_cast<float>(y), rowBottom = rowTop + 1;
        while (next < edges.size() && edges[next].ya < rowBottom) active.push_back(&edges[next++]);
        // Also drops edges that end above the bitmap, which the first row takes in along with its
        // own.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->yb <= rowTop; }),
                     active.end());
        if (active.empty()) continue;
        float lo = 1e30f, hi = -1e30f;
        for (int s = 0; s < kSubRows; ++s) {
            // Samples sit mid-way in each sub-row: 1/16, 3/16 and so on up to 15/16 of the pixel.
            float sy = rowTop + (static_cast<float>(s) + 0.5f) / kSubRows;
            xs.clear();
            // The test includes an edge's top and excludes its bottom, so a vertex shared by two
            // stacked edges counts once.
            for (const Edge* e : active)
                if (sy >= e->ya && sy < e->yb) xs.push_back({e->xa + (sy - e->ya) * (e->xb - e->xa) / (e->yb - e->ya), e->dir});
            if (xs.size() < 2) continue;
            std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            float start = 0;
            for (const Crossing& c : xs) {
                int before = winding;
                winding += c.dir;
                // Overlapping shapes with crossings at 2 (+1), 5 (+1), 8 (-1) and 12 (-1) wind 1,
                // 2, 1, 0 and yield the single span 2 to 12.
                if (before == 0 && winding != 0) start = c.x;
                else if (before != 0 && winding == 0) {
                    AddSpan(cov, start, c.x, 1.0f / kSubRows);
                    lo = std::min(lo, start);
                    hi = std::max(hi, c.x);
                }
            }
        }
        // No span was closed in this row, so cov is still all zero.
        if (hi < lo) continue;
        int x0 = std::max(0, static_cast<int>(lo)), x1 = std::min(target.width() - 1, static_cast<int>(hi));
        for (int x = x0; x <= x1; ++x) {
            if (cov[x] > 0) BlendOver(target.at(x, y), colour, std::min(cov[x], 1.0f));
            // The buffer is shared by all rows; leftovers would bleed into the next one.
            cov[x] = 0;
        }
    }
}

Contour EllipseContour(float cx, float cy, float rx, float ry, float pixelsPerUnit) {
    int n = Segments(std::max(rx, ry) * pixelsPerUnit, 1.0f);
    Contour c;
    c.reserve(n);
    for (int i = 0; i < n; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return c;
}

Contour RoundRectContour(float x, float y, float w, float h, float radius, float pixelsPerUnit) {
    // A 100 by 20 box asked for radius 30 gets 10, so opposite corners never overlap.
    radius = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    if (radius <= 0) return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    int n = Segments(radius * pixelsPerUnit, 0.25f);
    Contour c;
    // Corner centres in drawing order: top-right, bottom-right, bottom-left, top-left (y down).
    const PointF centres[4] = {{x + w - radius, y + radius}, {x + w - radius, y + h - radius},
                               {x + radius, y + h - radius}, {x + radius, y + radius}};
    for (int k = 0; k < 4; ++k) {
        float a0 = -kPi / 2 + static_cast<float>(k) * kPi / 2;
        // Both ends of the arc are included; the straight sides arise from joining one corner's
        // last point to the next corner's first.
        for (int i = 0; i <= n; ++i) {
            float a = a0 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(n);
            c.push_back({centres[k].x + radius * std::cos(a), centres[k].y + radius * std::sin(a)});
        }
    }
    return c;
}

std::vector<Contour> StrokeContours(const Contour& line, bool closed, float width) {
    std::vector<Contour> out;
    if (line.empty() || width <= 0) return out;
    float hw = width * 0.5f;
    std::size_t n = line.size();
    std::size_t segments = closed ? n : n - 1;
    // A single point has no segment even when closed; it is drawn as a dot alone.
    for (std::size_t i = 0; i < segments && n >= 2; ++i) {
        PointF p = line[i], q = line[(i + 1) % n];
        float dx = q.x - p.x, dy = q.y - p.y;
        float len = std::sqrt(dx * dx + dy * dy);
        // Avoids dividing by a near-zero length; the dots at both points still cover the spot.
        if (len < 1e-6f) continue;
        // The segment's normal, scaled to half the width: (0,0) to (10,0) at width 4 gives (0,2),
        // so the quad spans y from -2 to 2.
        float nx = -dy / len * hw, ny = dx / len * hw;
        Contour quad{{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny}};
        // Pieces wound oppositely would cancel to winding zero where they overlap and leave holes
        // at the joins.
        Orient(quad);
        out.push_back(std::move(quad));
    }
    // Round joins and caps; the stroke is already in pixels here.
    for (const PointF& p : line) {
        Contour dot = EllipseContour(p.x, p.y, hw, hw, 1.0f);
        Orient(dot);
        out.push_back(std::move(dot));
    }
    return out;
}

}  // namespace engine::render
