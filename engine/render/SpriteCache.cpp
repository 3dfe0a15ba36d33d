/*
 * Turns a request for a sprite at a pixel size into textures along two paths: a drawing with
 * stretchable borders is rasterised once per border scale and its rows are copied out of that
 * base, while others are rasterised at the exact size. Get does this on demand; PrepareAhead,
 * RunAhead and FinishAhead split the same work so that only the pixel work leaves the drawing
 * thread. Both paths fill the same per-sprite entries and add to the same spent-pixel count, which
 * EndFrame resets. Entries point into the sprite's map of bases, so a base has to outlive the
 * sizes stretched from it.
 */
#include "engine/render/SpriteCache.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/SpriteRasterizer.h"

namespace engine::render {

namespace {

// Get and PrepareAhead clamp both sides to 1..4096, so one texture holds at most 16,777,216
// pixels, 64 MB at four bytes each.
constexpr int kMaxSide = 4096;
// A tall sliced sprite is made in bands of this many rows, only those in view.
constexpr int kBandRows = 128;

// Packs by shifts, so the word suits SDL's ARGB8888 on either byte order: a 255, r 16, g 32, b 48
// gives 0xFF102030.
uint32_t Argb(Rgba8 p) { return (uint32_t{p.a} << 24) | (uint32_t{p.r} << 16) | (uint32_t{p.g} << 8) | p.b; }

// Nine-slice stretch along one axis: for each of n output pixels, the base pixel it shows;
// borders copied, the middle sampled (nearest).
std::vector<int> StretchAxis(int n, int baseN, int lo, int hi) {
    // Needs baseN > lo + hi, so that the middle has a pixel to sample. With n 10, baseN 7 and
    // borders of 2, the middle 3 pixels spread over 6: the map is 0 1, 2 2 3 3 4 4, 5 6.
    std::vector<int> map(static_cast<std::size_t>(n));
    int mid = baseN - lo - hi, outMid = n - lo - hi;
    for (int i = 0; i < n; ++i) {
        if (i < lo) map[i] = i;
        else if (i >= n - hi) map[i] = i - n + baseN;
        else map[i] = lo + std::min(mid - 1, (i - lo) * mid / std::max(outMid, 1));
    }
    return map;
}

// Rows [y0, y1) of a sliced drawing of width × height stretched from its base (borders in
// pixels), as the texture takes them, into `out`; whether every pixel is opaque. Rows the middle
// repeats are copied from the row above.
bool StretchRows(const Bitmap& base, int width, int height, int left, int top, int right, int bottom, int y0, int y1,
                 std::vector<uint32_t>& out) {
    const std::vector<int> xs = StretchAxis(width, base.width(), left, right);
    const std::vector<int> ys = StretchAxis(height, base.height(), top, bottom);
    const std::size_t w = static_cast<std::size_t>(width);
    out.resize(w * static_cast<std::size_t>(y1 - y0));
    bool opaque = true;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = out.data() + w * static_cast<std::size_t>(y - y0);
        // The first row of a band is always computed, because the row above it is not in this
        // buffer. A copied row cannot change `opaque`, as its pixels were already tested.
        if (y > y0 && ys[y] == ys[y - 1]) {
            std::copy(row - w, row, row);
            continue;
        }
        for (std::size_t x = 0; x < w; ++x) {
            const Rgba8 p = base.at(xs[x], ys[y]);
            opaque = opaque && p.a == 255;
            row[x] = Argb(p);
        }
    }
    return opaque;
}

void ToArgb(const Bitmap& bmp, std::vector<uint32_t>& out) {
    out.resize(static_cast<std::size_t>(bmp.width()) * bmp.height());
    const Rgba8* src = bmp.data();
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Argb(src[i]);
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}

SpriteCache::~SpriteCache() {
    // SDL frees a renderer's textures along with it, so the cache has to be destroyed while the
    // renderer still exists.
    for (auto& [path, ps] : sprites_)
        for (Entry& e : ps.sizes) DestroyBands(e.tex);
}

void SpriteCache::DestroyBands(SpriteTexture& tex) {
    for (SpriteTexture::Band& b : tex.bands)
        if (b.texture) SDL_DestroyTexture(b.texture);
    tex.bands.clear();
}

// A path seen for the first time also takes the reset branch, since its sprite pointer is still
// null. Entries live in a std::map, so the returned reference stays valid while other sprites are
// added; PrepareAhead stores its address.
SpriteCache::PerSprite& SpriteCache::Of(const Sprite& sprite) {
    auto found = sprites_.find(sprite.path);
    if (found == sprites_.end()) found = sprites_.emplace(sprite.path, PerSprite{}).first;
    PerSprite& ps = found->second;
    if (ps.sprite != &sprite) {
        // The pack was reloaded: what was drawn from the old drawing is stale.
        for (Entry& e : ps.sizes) DestroyBands(e.tex);
        // This clears `broken` too, so a reloaded drawing gets a new try.
        ps = PerSprite{};
        ps.sprite = &sprite;
    }
    return ps;
}

// Counts sizes, not SDL textures: an entry made of three bands counts as one.
std::size_t SpriteCache::cachedTextures() const {
    std::size_t n = 0;
    for (const auto& [path, ps] : sprites_) n += ps.sizes.size();
    return n;
}

SDL_Texture* SpriteCache::Upload(const uint32_t* argb, int width, int height) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, argb, width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // Linear scaling matters when Get hands back a neighbouring size past the budget and it is
    // drawn stretched.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

// Fills `out` for one size. A sliced drawing only gets its base and borders here and no texture,
// so MakeRows has to follow; a plain one gets its single full-height band at once. False means the
// error was logged.
bool SpriteCache::Make(PerSprite& ps, const Sprite& sprite, int width, int height, int kq, Entry& out) {
    std::string error;
    DrawingInfo info;
    if (!SpriteRasterizer::Describe(sprite, info, error)) {
        Log::Error(error);
        return false;
    }
    const float k = static_cast<float>(kq) / 16.0f;
    int left = static_cast<int>(std::lround(info.left * k)), right = static_cast<int>(std::lround(info.right * k));
    int top = static_cast<int>(std::lround(info.top * k)), bottom = static_cast<int>(std::lround(info.bottom * k));
    out.tex.width = width;
    out.tex.height = height;
    out.kq = kq;
    // Both middles need at least one pixel. With borders of 18 on the left and right, a width of
    // 37 is stretched but 36 is rasterised directly, which leaves `base` null and makes MakeRows
    // do nothing.
    if (info.sliced && width > left + right && height > top + bottom) {
        // Drawn once at its own size for this border scale; the rows in view are stretched from it.
        auto it = ps.bases.find(kq);
        if (it == ps.bases.end()) {
            // The + 1 keeps a middle pixel in the base even when rounding the scaled size would
            // leave none; StretchAxis depends on it.
            int bw = std::max(left + right + 1, static_cast<int>(std::lround(info.width * k)));
            int bh = std::max(top + bottom + 1, static_cast<int>(std::lround(info.height * k)));
            auto base = SpriteRasterizer::Rasterize(sprite, bw, bh, k, error);
            if (!base) {
                Log::Error(error);
                return false;
            }
            spent_ += static_cast<long>(bw) * bh;
            it = ps.bases.emplace(kq, std::move(*base)).first;
        }
        // Map nodes do not move, so this pointer holds while further border scales are added.
        out.base = &it->second;
        out.left = left, out.top = top, out.right = right, out.bottom = bottom;
        return true;
    }
    auto bmp = SpriteRasterizer::Rasterize(sprite, width, height, k, error);
    if (!bmp) {
        Log::Error(error);
        return false;
    }
    spent_ += static_cast<long>(width) * height;
    ToArgb(*bmp, pixels_);
    SpriteTexture::Band band{Upload(pixels_.data(), width, height), 0, height, bmp->Opaque()};
    if (!band.texture) {
        Log::Error("sprite " + sprite.path + ": cannot make a texture: " + SDL_GetError());
        return false;
    }
    out.tex.bands.push_back(band);
    return true;
}

// Plain entries and those already in one texture need nothing. Otherwise the wanted rows are
// widened to multiples of 128: rows 300 to 500 of a sprite 1000 high give [256, 384) and [384,
// 512), less the bands already there. This may destroy textures, so the result has to be acted on.
std::vector<std::pair<int, int>> SpriteCache::BandsToMake(Entry& e, SpriteRows rows) {
    SpriteTexture& tex = e.tex;
    std::vector<std::pair<int, int>> bands;
    if (!e.base || tex.whole()) return bands;
    int first = std::max(rows.first, 0), end = std::min(rows.end, tex.height);
    if (rows.all() || tex.height <= 2 * kBandRows) {
        // One texture for all the rows: what was made in bands goes.
        DestroyBands(tex);
        first = 0, end = tex.height;
    } else {
        first = first / kBandRows * kBandRows;
    }
    // A view of every row gets one texture only if no band exists yet; otherwise the bands are
    // kept and just the gaps are filled.
    const bool whole = first == 0 && end == tex.height && tex.bands.empty();
    for (int y0 = first; y0 < end; y0 += whole ? tex.height : kBandRows) {
        const int y1 = whole ? tex.height : std::min(y0 + kBandRows, tex.height);
        const auto made = std::find_if(tex.bands.begin(), tex.bands.end(), [&](const auto& b) { return b.firstRow == y0; });
        if (made == tex.bands.end()) bands.emplace_back(y0, y1);
    }
    return bands;
}

bool SpriteCache::AddBand(Entry& e, const uint32_t* argb, int firstRow, int endRow, bool opaque) {
    SpriteTexture& tex = e.tex;
    // A band 200 wide and 128 high counts as 25600 / 16 = 1600 pixels against the budget.
    spent_ += static_cast<long>(tex.width) * (endRow - firstRow) / 16;  // copying is far cheaper than drawing
    SpriteTexture::Band band{Upload(argb, tex.width, endRow - firstRow), firstRow, endRow, opaque};
    if (!band.texture) {
        Log::Error(std::string("a sprite cannot be made a texture: ") + SDL_GetError());
        return false;
    }
    // Bands can be made in any order as the view moves, while users of the entry expect them in
    // row order.
    tex.bands.insert(std::upper_bound(tex.bands.begin(), tex.bands.end(), firstRow,
                                      [](int row, const SpriteTexture::Band& b) { return row < b.firstRow; }),
                     band);
    return true;
}

bool SpriteCache::MakeRows(Entry& e, SpriteRows rows) {
    // `pixels_` is overwritten by each band, which works because Upload has copied it into a
    // texture by then. The first failure stops the loop and leaves the earlier bands in the entry.
    for (const auto& [y0, y1] : BandsToMake(e, rows)) {
        const bool opaque = StretchRows(*e.base, e.tex.width, e.tex.height, e.left, e.top, e.right, e.bottom, y0, y1, pixels_);
        if (!AddBand(e, pixels_.data(), y0, y1, opaque)) return false;
    }
    return true;
}

const SpriteTexture* SpriteCache::Get(const Sprite& sprite, int width, int height, float borderScale, SpriteRows rows) {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    // Rounding to sixteenths lets nearly equal scales share a base: 1.5 and 1.51 both give 24. The
    // minimum of 1 keeps the scale above zero.
    int kq = std::max(1, static_cast<int>(std::lround(borderScale * 16.0f)));
    PerSprite& ps = Of(sprite);
    if (ps.broken) return nullptr;
    Entry* best = nullptr;
    long bestScore = 0;
    for (Entry& e : ps.sizes) {
        // An exact size is served whatever the budget says, and rows it lacks are made now.
        if (e.tex.width == width && e.tex.height == height && e.kq == kq) {
            e.lastUsed = frame_;
            if (!MakeRows(e, rows)) {
                ps.broken = true;
                return nullptr;
            }
            return &e.tex;
        }
        // A substitute has to hold the whole sprite, as an entry in bands may lack the rows
        // needed.
        if (!e.tex.whole()) continue;
        // Nearness is the sum of both side differences and ignores the border scale. For 200 ×
        // 100, an entry of 190 × 100 scores 10 and beats 200 × 130 with 30; on a tie the earlier
        // entry stays.
        long score = std::labs(static_cast<long>(e.tex.width) - width) + std::labs(static_cast<long>(e.tex.height) - height);
        if (!best || score < bestScore) best = &e, bestScore = score;
    }
    // Without a substitute the size is made even past the budget, so a sprite's first appearance
    // is not held back.
    if (best && budget_ >= 0 && spent_ >= budget_) {
        best->lastUsed = frame_;
        return &best->tex;
    }
    Entry e;
    e.lastUsed = frame_;
    if (!Make(ps, sprite, width, height, kq, e) || !MakeRows(e, rows)) {
        // MakeRows may have made some bands before it failed, and `e` is not in the cache yet, so
        // nothing else would destroy them.
        DestroyBands(e.tex);
        ps.broken = true;
        return nullptr;
    }
    ps.sizes.push_back(std::move(e));
    // The pointer leads into a vector: a later Get that adds a size to this sprite, or the removal
    // in EndFrame, can invalidate it.
    return &ps.sizes.back().tex;
}

// Adds the entries and empty bases to the cache before their pixels exist, so Get must wait for
// FinishAhead. Clamping and rounding have to match Get's, or Get would not find the prepared
// sizes.
int SpriteCache::PrepareAhead(const std::vector<Request>& requests) {
    ahead_.clear();
    for (const Request& r : requests) {
        const int width = std::clamp(r.width, 1, kMaxSide), height = std::clamp(r.height, 1, kMaxSide);
        const int kq = std::max(1, static_cast<int>(std::lround(r.borderScale * 16.0f)));
        PerSprite& ps = Of(*r.sprite);
        if (ps.broken) continue;
        const bool made = std::any_of(ps.sizes.begin(), ps.sizes.end(), [&](const Entry& e) {
            return e.tex.width == width && e.tex.height == height && e.kq == kq;
        });
        // A repeat of a size listed earlier in the same call stops here too, and its rows are not
        // added; Get makes those still missing.
        if (made) continue;
        // What the drawing is, read here: a variant loads the drawing it uses, which the workers
        // then only look up.
        DrawingInfo info;
        std::string error;
        if (!SpriteRasterizer::Describe(*r.sprite, info, error)) continue;  // Get reports it
        const float k = static_cast<float>(kq) / 16.0f;
        int left = static_cast<int>(std::lround(info.left * k)), right = static_cast<int>(std::lround(info.right * k));
        int top = static_cast<int>(std::lround(info.top * k)), bottom = static_cast<int>(std::lround(info.bottom * k));
        Entry e;
        e.tex.width = width;
        e.tex.height = height;
        e.kq = kq;
        e.lastUsed = frame_;
        if (info.sliced && width > left + right && height > top + bottom) {
            // The base is drawn by one piece, which then stretches the rows in view of every size
            // asked for from it.
            auto base = ps.bases.find(kq);
            std::size_t piece = ahead_.size();
            if (base == ps.bases.end()) {
                base = ps.bases.emplace(kq, Bitmap{}).first;
                const int bw = std::max(left + right + 1, static_cast<int>(std::lround(info.width * k)));
                const int bh = std::max(top + bottom + 1, static_cast<int>(std::lround(info.height * k)));
                ahead_.push_back({&ps, -1, &base->second, bw, bh, k});
            } else {
                const Bitmap* b = &base->second;
                // Sizes sharing a base join the piece that draws it. If no piece has it, the base
                // is from an earlier frame, and width 0 tells RunAhead to skip rasterising.
                piece = static_cast<std::size_t>(
                    std::find_if(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.base == b; }) - ahead_.begin());
                if (piece == ahead_.size()) ahead_.push_back({&ps, -1, &base->second, 0, 0, k});  // made before
            }
            e.base = &base->second;
            e.left = left, e.top = top, e.right = right, e.bottom = bottom;
            ps.sizes.push_back(std::move(e));
            // An index rather than a pointer, because later requests may grow `sizes` and move its
            // entries.
            const int entry = static_cast<int>(ps.sizes.size()) - 1;
            for (const auto& [y0, y1] : BandsToMake(ps.sizes.back(), r.rows))
                ahead_[piece].bands.push_back({entry, width, height, left, top, right, bottom, y0, y1});
        } else {
            ps.sizes.push_back(std::move(e));
            ahead_.push_back({&ps, static_cast<int>(ps.sizes.size()) - 1, nullptr, width, height, k});
        }
    }
    return static_cast<int>(ahead_.size());
}

// Writes only to its own piece and makes no SDL calls, so pieces can run side by side as long as
// `ahead_` does not change. A failed drawing leaves `ok` false for FinishAhead to handle.
void SpriteCache::RunAhead(int piece) {
    Ahead& a = ahead_[static_cast<std::size_t>(piece)];
    if (a.width > 0) {
        a.made = SpriteRasterizer::Rasterize(*a.sprite->sprite, a.width, a.height, a.k, a.error);
        if (!a.made) return;
        if (!a.base) {
            ToArgb(*a.made, a.argb);
            a.opaque = a.made->Opaque();
            a.made.reset();
        }
    }
    // A new base is still in `made`, since the one in the map is empty until FinishAhead. A plain
    // drawing has neither, but it has no bands either, so the null pointer is not used.
    const Bitmap* base = a.made ? &*a.made : a.base;
    for (Stretched& b : a.bands)
        b.opaque = StretchRows(*base, b.width, b.height, b.left, b.top, b.right, b.bottom, b.firstRow, b.endRow, b.argb);
    a.ok = true;
}

void SpriteCache::FinishAhead() {
    for (Ahead& a : ahead_) {
        PerSprite& ps = *a.sprite;
        // An earlier piece may have failed and emptied this sprite's sizes and bases, which would
        // leave this piece's index and base pointer invalid.
        if (ps.broken) continue;
        if (!a.ok) {
            Log::Error(a.error);
            // All sizes go, including good ones from earlier frames, because entries prepared for
            // this sprite may have no texture or point to an empty base.
            for (Entry& e : ps.sizes) DestroyBands(e.tex);
            ps.sizes.clear();
            ps.bases.clear();
            ps.broken = true;
            continue;
        }
        spent_ += static_cast<long>(a.width) * a.height;
        if (a.base) {
            // Moving into the existing map node keeps its address, so the entries' `base` pointers
            // now see the finished pixels.
            if (a.made) *a.base = std::move(*a.made);
            for (const Stretched& b : a.bands)
                if (!AddBand(ps.sizes[static_cast<std::size_t>(b.entry)], b.argb.data(), b.firstRow, b.endRow, b.opaque)) {
                    ps.broken = true;
                    break;
                }
            continue;
        }
        SpriteTexture::Band band{Upload(a.argb.data(), a.width, a.height), 0, a.height, a.opaque};
        if (!band.texture) {
            Log::Error("sprite " + ps.sprite->path + ": cannot make a texture: " + SDL_GetError());
            ps.broken = true;
            continue;
        }
        ps.sizes[static_cast<std::size_t>(a.entry)].tex.bands.push_back(band);
    }
    ahead_.clear();
}

void SpriteCache::EndFrame(int maxAgeFrames) {
    ++frame_;
    spent_ = 0;
    // Ages are checked every 30 frames, so entries outlive the limit a little: with 120, one last
    // used in frame 5 is dropped in frame 150, not 126.
    if (frame_ % 30 != 0) return;
    for (auto& [path, ps] : sprites_) {
        auto& v = ps.sizes;
        for (auto it = v.begin(); it != v.end();) {
            if (frame_ - it->lastUsed > static_cast<uint64_t>(maxAgeFrames)) {
                DestroyBands(it->tex);
                it = v.erase(it);
            } else {
                ++it;
            }
        }
        // Bases are freed only once no size is left that could point to one. `broken` is kept, so
        // a failed drawing is not tried again.
        if (v.empty()) ps.bases.clear();
    }
}

}  // namespace engine::render
