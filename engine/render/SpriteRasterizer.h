#pragma once
#include <optional>
#include <string>

#include "engine/Resources.h"
#include "engine/render/Raster.h"

namespace engine::render {

// What a sprite drawing says about its own geometry.
struct DrawingInfo {
    float width = 0, height = 0;  // the drawing's own units ("size")
    bool sliced = false;          // has "slice" borders that keep their size when stretched
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Turns the vector drawings of the atlas packs into bitmaps. The format is described at the top
// of SpriteRasterizer.cpp and in assets/Atlas/README.md.
class SpriteRasterizer {
public:
    // Reads size and slice borders; false with a message naming the sprite when the drawing is broken.
    static bool Describe(const Sprite& sprite, DrawingInfo& info, std::string& error);
    // Draws the sprite into a width × height bitmap. A plain drawing is stretched to fit; a sliced
    // one keeps its borders at `borderScale` pixels per drawing unit and stretches the middle.
    // nullopt with a message naming the sprite and the shape when the drawing is broken.
    static std::optional<Bitmap> Rasterize(const Sprite& sprite, int width, int height, float borderScale,
                                           std::string& error);
};

}  // namespace engine::render
