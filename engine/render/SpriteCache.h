#pragma once
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Raster.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
struct Sprite;
}

namespace engine::render {

// A sprite drawn for one on-screen size: one texture, or, for a large sliced drawing of which
// only part is in view, bands of whole rows made as they come into view.
struct SpriteTexture {
    struct Band {
        SDL_Texture* texture = nullptr;
        int firstRow = 0, endRow = 0;  // the rows of the sprite it holds
        bool opaque = false;           // every pixel opaque: can be copied without blending
    };
    int width = 0, height = 0;
    std::vector<Band> bands;  // in row order, not overlapping

    // The one texture that holds the whole sprite, or nullptr when it is made in bands.
    const Band* whole() const { return bands.size() == 1 && bands[0].firstRow == 0 && bands[0].endRow == height ? &bands[0] : nullptr; }
};

// Rows of a sprite a drawing needs: [first, end). All() asks for one texture holding them all.
struct SpriteRows {
    int first = 0, end = INT_MAX;
    static SpriteRows All() { return {}; }
    bool all() const { return first <= 0 && end == INT_MAX; }
};

// Sprite textures per pixel size, rasterised when first needed. Panels and buttons are drawn once
// at the size they are shown and then cost one copy a frame. Sliced drawings are rasterised once
// per border scale and stretched in memory for each new size, which is cheap; a tall one only for
// the rows in view, in bands.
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
    // (for sliced borders), with at least `rows` made. nullptr when the drawing is broken (logged
    // once per sprite). What comes back past the budget may be another size, always whole.
    const SpriteTexture* Get(const Sprite& sprite, int width, int height, float borderScale,
                             SpriteRows rows = SpriteRows::All());
    // Pixels that may be rasterised per frame; negative: no limit (screenshots, tests).
    void SetPixelBudget(long pixels) { budget_ = pixels; }
    long pixelBudget() const { return budget_; }

    // Drawing ahead: the sprites a frame is about to ask for are rasterised on worker threads
    // while the caller draws other things, and the rows in view of sliced ones stretched there.
    // PrepareAhead (on the drawing thread) returns how many pieces of work there are; RunAhead(i)
    // does one, on any thread; FinishAhead (on the drawing thread, once every piece is done and
    // before the next Get) makes their textures.
    struct Request {
        const Sprite* sprite;
        int width, height;
        float borderScale;
        SpriteRows rows;  // of a sliced drawing: the rows stretched ahead
    };
    int PrepareAhead(const std::vector<Request>& requests);
    void RunAhead(int piece);
    void FinishAhead();
    // Drops textures unused for `maxAgeFrames` frames; call once per frame.
    void EndFrame(int maxAgeFrames = 120);
    std::size_t cachedTextures() const;

private:
    struct Entry {
        SpriteTexture tex;
        int kq = 0;  // border scale in sixteenths
        uint64_t lastUsed = 0;
        // A sliced drawing: its rasterised base (kept by the sprite's bases) and the borders in
        // pixels, so bands of rows can be stretched from it later.
        const Bitmap* base = nullptr;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    struct PerSprite {
        const Sprite* sprite = nullptr;
        std::vector<Entry> sizes;
        std::map<int, Bitmap> bases;  // sliced drawings at their own size, per border scale
        bool broken = false;
    };
    // The sprite's sizes, forgotten when its pack was reloaded.
    PerSprite& Of(const Sprite& sprite);
    bool Make(PerSprite& ps, const Sprite& sprite, int width, int height, int kq, Entry& out);
    // Makes the rows of a sliced entry that `rows` needs and its bands lack.
    bool MakeRows(Entry& e, SpriteRows rows);
    // The bands (first row, end row) of a sliced entry that `rows` needs and it lacks; when it is
    // to be one texture, its bands so far are dropped.
    std::vector<std::pair<int, int>> BandsToMake(Entry& e, SpriteRows rows);
    // Makes a band from its stretched pixels (`argb`, its rows in order), in row order in `e`.
    bool AddBand(Entry& e, const uint32_t* argb, int firstRow, int endRow, bool opaque);
    SDL_Texture* Upload(const uint32_t* argb, int width, int height);
    void DestroyBands(SpriteTexture& tex);

    // A band of a sliced entry stretched ahead, from a base made ahead or before.
    struct Stretched {
        int entry;  // in the sprite's sizes
        int width, height, left, top, right, bottom;  // the entry's
        int firstRow, endRow;
        std::vector<uint32_t> argb;
        bool opaque = true;
    };
    // A drawing rasterised ahead: a size of its own (entry ≥ 0) or a sliced base (into `base`),
    // and the bands then stretched from that base; or only bands, from a base made before
    // (width 0).
    struct Ahead {
        PerSprite* sprite;
        int entry;
        Bitmap* base;
        int width, height;
        float k;
        std::optional<Bitmap> made;  // a base
        std::string error;
        std::vector<uint32_t> argb;  // an entry's texture, as the texture takes it
        bool opaque = false;
        std::vector<Stretched> bands;
        bool ok = false;
    };

    SDL_Renderer* renderer_;
    std::map<std::string, PerSprite, std::less<>> sprites_;
    std::vector<Ahead> ahead_;
    std::vector<uint32_t> pixels_;  // a texture's pixels on their way, kept from sprite to sprite
    long budget_ = -1;
    long spent_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace engine::render
