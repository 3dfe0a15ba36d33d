#pragma once
#include <cstdint>
#include <vector>

namespace engine::render {

struct PointF {
    float x = 0, y = 0;
};
// One closed outline; the last point joins the first.
using Contour = std::vector<PointF>;

// Straight-alpha colour, 0..255 per channel.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba8&) const = default;
};

// An RGBA image in memory, rows top to bottom, straight alpha. Sprites are drawn into one of
// these before they become textures, so the rasteriser needs no renderer and tests need no SDL.
class Bitmap {
public:
    Bitmap() = default;
    // Starts fully transparent.
    Bitmap(int width, int height)
        : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height, Rgba8{0, 0, 0, 0}) {}

    int width() const { return w_; }
    int height() const { return h_; }
    const Rgba8& at(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    Rgba8& at(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    const Rgba8* data() const { return px_.data(); }
    // Whether any pixel is not fully transparent.
    bool AnyInk() const;
    // Whether every pixel is fully opaque (such a texture can be copied without blending).
    bool Opaque() const;

private:
    int w_ = 0, h_ = 0;
    std::vector<Rgba8> px_;
};

// Antialiased polygon filling: the union of the contours (non-zero winding) is composited over
// the bitmap in one colour, so overlapping pieces of one shape never double their alpha.
void FillContours(Bitmap& target, const std::vector<Contour>& contours, Rgba8 colour);

// Closed outlines covering a stroke of `width` centred on the polyline (closed or open), with
// round joins and caps, all wound the same way so FillContours unions them.
std::vector<Contour> StrokeContours(const Contour& line, bool closed, float width);

// Circle / ellipse / rounded-rectangle outlines with enough segments for `pixelsPerUnit`.
Contour EllipseContour(float cx, float cy, float rx, float ry, float pixelsPerUnit);
Contour RoundRectContour(float x, float y, float w, float h, float radius, float pixelsPerUnit);

}  // namespace engine::render
