#include "engine/render/SpriteCache.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/SpriteRasterizer.h"

namespace engine::render {

namespace {

constexpr int kMaxSide = 4096;

// Nine-slice stretch in memory: borders copied, the middle sampled (nearest).
Bitmap Stretch(const Bitmap& base, int width, int height, int left, int top, int right, int bottom) {
    auto axis = [](int n, int baseN, int lo, int hi) {
        std::vector<int> map(static_cast<std::size_t>(n));
        int mid = baseN - lo - hi, outMid = n - lo - hi;
        for (int i = 0; i < n; ++i) {
            if (i < lo) map[i] = i;
            else if (i >= n - hi) map[i] = i - n + baseN;
            else map[i] = lo + std::min(mid - 1, (i - lo) * mid / std::max(outMid, 1));
        }
        return map;
    };
    std::vector<int> xs = axis(width, base.width(), left, right), ys = axis(height, base.height(), top, bottom);
    Bitmap out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.at(x, y) = base.at(xs[x], ys[y]);
    return out;
}

SDL_Texture* Upload(SDL_Renderer* r, const Bitmap& bmp) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, bmp.width(), bmp.height());
    if (!t) return nullptr;
    std::vector<uint32_t> px(static_cast<std::size_t>(bmp.width()) * bmp.height());
    const Rgba8* src = bmp.data();
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = (uint32_t{src[i].a} << 24) | (uint32_t{src[i].r} << 16) | (uint32_t{src[i].g} << 8) | src[i].b;
    SDL_UpdateTexture(t, nullptr, px.data(), bmp.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}

SpriteCache::~SpriteCache() {
    for (auto& [path, ps] : sprites_)
        for (Entry& e : ps.sizes)
            if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
}

std::size_t SpriteCache::cachedTextures() const {
    std::size_t n = 0;
    for (const auto& [path, ps] : sprites_) n += ps.sizes.size();
    return n;
}

bool SpriteCache::Make(PerSprite& ps, const Sprite& sprite, int width, int height, int kq, Entry& out) {
    std::string error;
    DrawingInfo info;
    if (!SpriteRasterizer::Describe(sprite, info, error)) {
        Log::Error(error);
        return false;
    }
    const float k = static_cast<float>(kq) / 16.0f;
    std::optional<Bitmap> bmp;
    int left = static_cast<int>(std::lround(info.left * k)), right = static_cast<int>(std::lround(info.right * k));
    int top = static_cast<int>(std::lround(info.top * k)), bottom = static_cast<int>(std::lround(info.bottom * k));
    if (info.sliced && width > left + right && height > top + bottom) {
        auto it = ps.bases.find(kq);
        if (it == ps.bases.end()) {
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
        bmp = Stretch(it->second, width, height, left, top, right, bottom);
        spent_ += static_cast<long>(width) * height / 16;  // copying is far cheaper than drawing
    } else {
        bmp = SpriteRasterizer::Rasterize(sprite, width, height, k, error);
        if (!bmp) {
            Log::Error(error);
            return false;
        }
        spent_ += static_cast<long>(width) * height;
    }
    out.tex.texture = Upload(renderer_, *bmp);
    if (!out.tex.texture) {
        Log::Error("sprite " + sprite.path + ": cannot make a texture: " + SDL_GetError());
        return false;
    }
    out.tex.width = width;
    out.tex.height = height;
    out.tex.opaque = bmp->Opaque();
    out.kq = kq;
    return true;
}

const SpriteTexture* SpriteCache::Get(const Sprite& sprite, int width, int height, float borderScale) {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    int kq = std::max(1, static_cast<int>(std::lround(borderScale * 16.0f)));
    auto found = sprites_.find(sprite.path);
    if (found == sprites_.end()) found = sprites_.emplace(sprite.path, PerSprite{}).first;
    PerSprite& ps = found->second;
    if (ps.sprite != &sprite) {
        // The pack was reloaded: what was drawn from the old drawing is stale.
        for (Entry& e : ps.sizes)
            if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
        ps = PerSprite{};
        ps.sprite = &sprite;
    }
    if (ps.broken) return nullptr;
    Entry* best = nullptr;
    long bestScore = 0;
    for (Entry& e : ps.sizes) {
        if (e.tex.width == width && e.tex.height == height && e.kq == kq) {
            e.lastUsed = frame_;
            return &e.tex;
        }
        long score = std::labs(static_cast<long>(e.tex.width) - width) + std::labs(static_cast<long>(e.tex.height) - height);
        if (!best || score < bestScore) best = &e, bestScore = score;
    }
    if (best && budget_ >= 0 && spent_ >= budget_) {
        best->lastUsed = frame_;
        return &best->tex;
    }
    Entry e;
    e.lastUsed = frame_;
    if (!Make(ps, sprite, width, height, kq, e)) {
        ps.broken = true;
        return nullptr;
    }
    ps.sizes.push_back(e);
    return &ps.sizes.back().tex;
}

void SpriteCache::EndFrame(int maxAgeFrames) {
    ++frame_;
    spent_ = 0;
    if (frame_ % 30 != 0) return;
    for (auto& [path, ps] : sprites_) {
        auto& v = ps.sizes;
        for (auto it = v.begin(); it != v.end();) {
            if (frame_ - it->lastUsed > static_cast<uint64_t>(maxAgeFrames)) {
                if (it->tex.texture) SDL_DestroyTexture(it->tex.texture);
                it = v.erase(it);
            } else {
                ++it;
            }
        }
        if (v.empty()) ps.bases.clear();
    }
}

}  // namespace engine::render
