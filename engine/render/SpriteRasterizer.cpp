// Sprite drawings.
//
// A pack file assets/Atlas/<pack>.json is {"sprites": {"<name>": <drawing>, ...}} (names may hold
// slashes: "order/Sword-1" is the sprite Atlas/UI/order/Sword-1 of the pack UI). A drawing is
//
//   {"size": [w, h],                      drawing units; also its size in 1080 × 1920 layout units
//    "slice": [left, top, right, bottom], optional: borders that keep their size when stretched
//    "colors": {"metal": "#c0c8d0", ...}, optional: named colours the shapes use as "$metal"
//    "shapes": [shape, ...]}              painted in order, later ones on top
//
// or a variant of another drawing of the same pack: {"use": "<name>", "colors": {...}} draws that
// drawing with some of its named colours replaced (the weapon tiers are one drawing per kind).
//
// Coordinates have the origin at the top left, y down. A shape has exactly one geometry:
//
//   "rect": [x, y, w, h]             with an optional "radius" for rounded corners
//   "circle": [cx, cy, r]
//   "ellipse": [cx, cy, rx, ry]
//   "polygon": [[x, y], [x, y], ...] closed, at least 3 points (non-zero winding)
//   "line": [[x, y], [x, y], ...]    open polyline, stroked only, round caps and joins
//
// and paint: "fill" (not for lines), "stroke" with "width" (stroke centred on the outline, drawn
// over the fill), an optional "rotate": degrees clockwise about "about": [x, y] (default: the
// drawing's centre). Colours are "#rrggbb", "#rrggbbaa", "$name" or "none".
//
// Drawings are rasterised with antialiased coverage, once per size the interface asks for, and
// uploaded as textures by the renderer; nothing here touches SDL.
#include "engine/render/SpriteRasterizer.h"
#include "engine/JsonNumber.h"

#include <array>
#include <cmath>
#include <map>

namespace engine::render {

namespace {

using nlohmann::json;
constexpr float kPi = 3.14159265358979323846f;
constexpr int kMaxUseDepth = 4;

struct Resolved {
    const json* drawing = nullptr;  // the drawing that holds size and shapes
    std::map<std::string, Rgba8, std::less<>> colours;
};

bool ParseHex(const std::string& s, Rgba8& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    auto byte = [&](std::size_t at) { return static_cast<uint8_t>(std::stoi(s.substr(at, 2), nullptr, 16)); };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : uint8_t{255}};
    return true;
}

bool ReadColours(const json& d, std::map<std::string, Rgba8, std::less<>>& into, std::string& error) {
    if (!d.contains("colors")) return true;
    if (!d["colors"].is_object()) {
        error = "\"colors\" is not an object";
        return false;
    }
    for (const auto& [name, value] : d["colors"].items()) {
        Rgba8 c;
        if (!value.is_string() || !ParseHex(value.get<std::string>(), c)) {
            error = "colour \"" + name + "\" is not #rrggbb or #rrggbbaa";
            return false;
        }
        into[name] = c;
    }
    return true;
}

bool Resolve(const Sprite& sprite, Resolved& out, std::string& error) {
    const json* d = &sprite.drawing;
    std::vector<const json*> chain;
    for (int depth = 0; d->is_object() && d->contains("use"); ++depth) {
        if (depth >= kMaxUseDepth) {
            error = "\"use\" nests too deeply (a cycle?)";
            return false;
        }
        chain.push_back(d);
        if (!(*d)["use"].is_string()) {
            error = "\"use\" is not a sprite name";
            return false;
        }
        std::string base = (*d)["use"].get<std::string>();
        const Sprite* b = Resources::LoadSprite("Atlas/" + sprite.pack + "/" + base);
        if (!b) {
            error = "\"use\" names " + base + ", which is not in the pack " + sprite.pack;
            return false;
        }
        d = &b->drawing;
    }
    if (!d->is_object()) {
        error = "the drawing is not an object";
        return false;
    }
    out.drawing = d;
    // The base's colours first, then each variant's replacements, outermost last.
    if (!ReadColours(*d, out.colours, error)) return false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!ReadColours(**it, out.colours, error)) return false;
    return true;
}

bool ReadNumbers(const json& j, std::size_t count, float* out) {
    if (!j.is_array() || j.size() != count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = JsonNumber<float>(j[i]);
        if (!std::isfinite(out[i])) return false;
    }
    return true;
}

bool ReadPoints(const json& j, std::size_t minimum, Contour& out) {
    if (!j.is_array() || j.size() < minimum) return false;
    for (const json& p : j) {
        float xy[2];
        if (!ReadNumbers(p, 2, xy)) return false;
        out.push_back({xy[0], xy[1]});
    }
    return true;
}

bool DescribeDrawing(const json& d, DrawingInfo& info, std::string& error) {
    float size[2];
    if (!d.contains("size") || !ReadNumbers(d["size"], 2, size) || size[0] <= 0 || size[1] <= 0) {
        error = "\"size\" must be [width, height] with both above 0";
        return false;
    }
    info.width = size[0];
    info.height = size[1];
    if (d.contains("slice")) {
        float s[4];
        if (!ReadNumbers(d["slice"], 4, s) || s[0] < 0 || s[1] < 0 || s[2] < 0 || s[3] < 0 ||
            s[0] + s[2] >= size[0] || s[1] + s[3] >= size[1]) {
            error = "\"slice\" must be [left, top, right, bottom], not negative, leaving a middle";
            return false;
        }
        info.sliced = true;
        info.left = s[0];
        info.top = s[1];
        info.right = s[2];
        info.bottom = s[3];
    }
    if (!d.contains("shapes") || !d["shapes"].is_array()) {
        error = "\"shapes\" must be a list";
        return false;
    }
    return true;
}

// Drawing units to bitmap pixels: uniform stretch, or nine-slice with fixed borders.
struct Mapping {
    DrawingInfo info;
    float sx = 1, sy = 1;  // plain stretch
    float k = 1;           // border scale (sliced)
    float midSx = 1, midSy = 1;
    float width = 0, height = 0;

    float MapAxis(float v, float size, float lo, float hi, float mid, float out) const {
        if (v <= lo) return v * k;
        if (v >= size - hi) return out - (size - v) * k;
        return lo * k + (v - lo) * mid;
    }
    PointF operator()(PointF p) const {
        if (!info.sliced) return {p.x * sx, p.y * sy};
        return {MapAxis(p.x, info.width, info.left, info.right, midSx, width),
                MapAxis(p.y, info.height, info.top, info.bottom, midSy, height)};
    }
    float Length(float v) const { return info.sliced ? v * k : v * std::sqrt(sx * sy); }
    float PixelsPerUnit() const { return info.sliced ? std::max({k, midSx, midSy}) : std::max(sx, sy); }
};

bool ReadPaint(const json& shape, const Resolved& r, const char* key, std::optional<Rgba8>& out, std::string& error) {
    if (!shape.contains(key)) return true;
    const json& v = shape[key];
    if (!v.is_string()) {
        error = std::string("\"") + key + "\" is not a colour";
        return false;
    }
    std::string s = v.get<std::string>();
    if (s == "none") return true;
    Rgba8 c;
    if (!s.empty() && s[0] == '$') {
        auto it = r.colours.find(s.substr(1));
        if (it == r.colours.end()) {
            error = std::string("\"") + key + "\" names the colour " + s + ", which \"colors\" does not define";
            return false;
        }
        out = it->second;
        return true;
    }
    if (!ParseHex(s, c)) {
        error = std::string("\"") + key + "\" is not #rrggbb, #rrggbbaa, $name or none: " + s;
        return false;
    }
    out = c;
    return true;
}

bool DrawShape(Bitmap& bmp, const json& shape, const Resolved& r, const Mapping& map, std::string& error) {
    if (!shape.is_object()) {
        error = "is not an object";
        return false;
    }
    static constexpr std::array<const char*, 5> kGeometries = {"rect", "circle", "ellipse", "polygon", "line"};
    const char* geometry = nullptr;
    for (const char* g : kGeometries) {
        if (!shape.contains(g)) continue;
        if (geometry) {
            error = std::string("has two geometries (") + geometry + " and " + g + ")";
            return false;
        }
        geometry = g;
    }
    if (!geometry) {
        error = "has no geometry (rect, circle, ellipse, polygon or line)";
        return false;
    }
    std::optional<Rgba8> fill, stroke;
    if (!ReadPaint(shape, r, "fill", fill, error) || !ReadPaint(shape, r, "stroke", stroke, error)) return false;
    float width = 0;
    if (shape.contains("width")) {
        if (!shape["width"].is_number() || JsonNumber<float>(shape["width"]) < 0) {
            error = "\"width\" must be a number not below 0";
            return false;
        }
        width = JsonNumber<float>(shape["width"]);
    }
    std::string g = geometry;
    if (g == "line" && fill) {
        error = "a line has no fill; give it a stroke";
        return false;
    }
    if (!fill && !(stroke && width > 0)) {
        error = "paints nothing (no fill, and no stroke with a width)";
        return false;
    }

    // Geometry in drawing units; curves get segments for the final pixel size.
    const float ppu = map.PixelsPerUnit();
    Contour outline;
    bool closed = true;
    const json& v = shape[geometry];
    if (g == "rect") {
        float a[4];
        if (!ReadNumbers(v, 4, a) || a[2] <= 0 || a[3] <= 0) {
            error = "\"rect\" must be [x, y, w, h] with w and h above 0";
            return false;
        }
        float radius =
            shape.contains("radius") && shape["radius"].is_number() ? JsonNumber<float>(shape["radius"]) : 0.0f;
        outline = RoundRectContour(a[0], a[1], a[2], a[3], radius, ppu);
    } else if (g == "circle") {
        float a[3];
        if (!ReadNumbers(v, 3, a) || a[2] <= 0) {
            error = "\"circle\" must be [cx, cy, r] with r above 0";
            return false;
        }
        outline = EllipseContour(a[0], a[1], a[2], a[2], ppu);
    } else if (g == "ellipse") {
        float a[4];
        if (!ReadNumbers(v, 4, a) || a[2] <= 0 || a[3] <= 0) {
            error = "\"ellipse\" must be [cx, cy, rx, ry] with both radii above 0";
            return false;
        }
        outline = EllipseContour(a[0], a[1], a[2], a[3], ppu);
    } else if (g == "polygon") {
        if (!ReadPoints(v, 3, outline)) {
            error = "\"polygon\" must be a list of at least 3 [x, y] points";
            return false;
        }
    } else {
        if (!ReadPoints(v, 2, outline)) {
            error = "\"line\" must be a list of at least 2 [x, y] points";
            return false;
        }
        closed = false;
    }

    if (shape.contains("rotate")) {
        if (!shape["rotate"].is_number()) {
            error = "\"rotate\" must be a number of degrees";
            return false;
        }
        float about[2] = {map.info.width / 2, map.info.height / 2};
        if (shape.contains("about") && !ReadNumbers(shape["about"], 2, about)) {
            error = "\"about\" must be [x, y]";
            return false;
        }
        float a = JsonNumber<float>(shape["rotate"]) * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
        for (PointF& p : outline) {
            float dx = p.x - about[0], dy = p.y - about[1];
            p = {about[0] + dx * c - dy * s, about[1] + dx * s + dy * c};
        }
    }

    for (PointF& p : outline) p = map(p);
    if (fill) FillContours(bmp, {outline}, *fill);
    if (stroke && width > 0) FillContours(bmp, StrokeContours(outline, closed, map.Length(width)), *stroke);
    return true;
}

std::string Named(const Sprite& sprite, const std::string& what) { return "sprite " + sprite.path + ": " + what; }

}  // namespace

bool SpriteRasterizer::Describe(const Sprite& sprite, DrawingInfo& info, std::string& error) {
    Resolved r;
    std::string why;
    if (!Resolve(sprite, r, why) || !DescribeDrawing(*r.drawing, info, why)) {
        error = Named(sprite, why);
        return false;
    }
    return true;
}

std::optional<Bitmap> SpriteRasterizer::Rasterize(const Sprite& sprite, int width, int height, float borderScale,
                                                  std::string& error) {
    Resolved r;
    DrawingInfo info;
    std::string why;
    if (!Resolve(sprite, r, why) || !DescribeDrawing(*r.drawing, info, why)) {
        error = Named(sprite, why);
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        error = Named(sprite, "cannot be drawn at " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
        return std::nullopt;
    }
    Mapping map;
    map.info = info;
    map.width = static_cast<float>(width);
    map.height = static_cast<float>(height);
    map.sx = map.width / info.width;
    map.sy = map.height / info.height;
    if (info.sliced) {
        // Borders shrink together when the target is smaller than them, so corners stay round.
        float k = borderScale > 0 ? borderScale : std::min(map.sx, map.sy);
        if (info.left + info.right > 0) k = std::min(k, map.width / (info.left + info.right));
        if (info.top + info.bottom > 0) k = std::min(k, map.height / (info.top + info.bottom));
        map.k = k;
        map.midSx = (map.width - (info.left + info.right) * k) / (info.width - info.left - info.right);
        map.midSy = (map.height - (info.top + info.bottom) * k) / (info.height - info.top - info.bottom);
    }
    Bitmap bmp(width, height);
    const json& shapes = (*r.drawing)["shapes"];
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (!DrawShape(bmp, shapes[i], r, map, why)) {
            error = Named(sprite, "shape " + std::to_string(i) + " " + why);
            return std::nullopt;
        }
    }
    return bmp;
}

}  // namespace engine::render
