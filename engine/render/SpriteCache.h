#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Raster.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
struct Sprite;
}

namespace engine::render {

// A sprite drawn for one on-screen size.
struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // every pixel opaque: can be copied without blending
};

// Sprite textures per pixel size, rasterised when first needed. Panels and buttons are drawn once
// at the size they are shown and then cost one copy a frame. Sliced drawings are rasterised once
// per border scale and stretched in memory for each new size, which is cheap.
//
// A pixel budget per frame bounds the rasterising work while a window scales in: past it, the
// nearest size already made is stretched instead, and the right size follows in a later frame.
class SpriteCache {
public:
    explicit SpriteCache(SDL_Renderer* renderer);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The sprite for a width × height pixel rectangle with `borderScale` pixels per drawing unit
    // (for sliced borders). nullptr when the drawing is broken (logged once per sprite).
    const SpriteTexture* Get(const Sprite& sprite, int width, int height, float borderScale);
    // Pixels that may be rasterised per frame; negative: no limit (screenshots, tests).
    void SetPixelBudget(long pixels) { budget_ = pixels; }
    // Drops textures unused for `maxAgeFrames` frames; call once per frame.
    void EndFrame(int maxAgeFrames = 120);
    std::size_t cachedTextures() const;

private:
    struct Entry {
        SpriteTexture tex;
        int kq = 0;  // border scale in sixteenths
        uint64_t lastUsed = 0;
    };
    struct PerSprite {
        const Sprite* sprite = nullptr;
        std::vector<Entry> sizes;
        std::map<int, Bitmap> bases;  // sliced drawings at their own size, per border scale
        bool broken = false;
    };
    bool Make(PerSprite& ps, const Sprite& sprite, int width, int height, int kq, Entry& out);

    SDL_Renderer* renderer_;
    std::map<std::string, PerSprite, std::less<>> sprites_;
    long budget_ = -1;
    long spent_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace engine::render
