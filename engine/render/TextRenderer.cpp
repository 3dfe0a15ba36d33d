/*
 * Turns text into cached textures: a request is looked up by text and style, and a miss is
 * measured, wrapped or shrunk to its box, drawn to a surface and uploaded. The same work can be
 * split, with listed runs rasterised first and made into textures later, landing in the same
 * cache. Open font faces are kept apart from the runs. A frame counter dates both, telling new
 * sizes from returning ones and stale runs from live ones, so it has to advance once per frame.
 */
#include "engine/render/TextRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"

#ifndef FORGEWORKS_FONT_DIR
#define FORGEWORKS_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace engine::render {

namespace {

constexpr std::size_t kMaxFonts = 24;
constexpr int kMinPixelSize = 6;

// Bit 0 holds the weight, the bits above it the rim, and the size starts at bit 16: size 20, bold,
// rim 1 gives 20 * 65536 + 3 = 1310723.
uint64_t FontKey(int px, bool bold, int outline) {
    return (static_cast<uint64_t>(px) << 16) | (static_cast<uint64_t>(outline) << 1) | (bold ? 1u : 0u);
}

std::string RunKey(const std::string& text, const TextStyle& s) {
    // The separator keeps text ending in digits apart from the size: "a1" at 6 and "a" at 16 would
    // otherwise begin alike.
    std::string k = text;
    k += '\x1f';
    k += std::to_string(s.pixelSize) + ',' + std::to_string(s.maxWidth) + ',' + std::to_string(s.maxHeight) + ',' +
         (s.bold ? 'b' : 'r') + std::to_string(s.lineAlign);
    // Only rimmed runs have their colour baked in, so plain labels of different colours share one
    // texture.
    if (s.outline) k += 'o' + std::to_string(s.rgba);
    return k;
}

bool LogFontProblemOnce() {
    // Shared by all renderers and all causes: after the first problem, later ones stay silent.
    static bool logged = false;
    bool first = !logged;
    logged = true;
    return first;
}

// Width of the widest line, for text with explicit line breaks.
int WidestLine(TTF_Font* font, const std::string& text) {
    int widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0) widest = std::max(widest, w);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return widest;
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        if (LogFontProblemOnce()) Log::Error(std::string("Text cannot be drawn: SDL_ttf did not start: ") + TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    const std::filesystem::path dir = FORGEWORKS_FONT_DIR;
    const std::filesystem::path regular = dir / "DejaVuSans.ttf", bold = dir / "DejaVuSans-Bold.ttf";
    std::error_code ec;
    if (!std::filesystem::exists(regular, ec)) {
        if (LogFontProblemOnce())
            Log::Error("Text cannot be drawn: the font " + regular.string() + " is missing (package fonts-dejavu-core)");
        return;
    }
    // A filled path is what makes available() true; both early returns above leave it empty, which
    // turns the public drawing calls into no-ops.
    fontPath_[0] = regular.string();
    fontPath_[1] = std::filesystem::exists(bold, ec) ? bold.string() : regular.string();
}

// Destroying the textures needs the SDL_Renderer still alive, so it must outlive this object.
TextRenderer::~TextRenderer() {
    for (auto& [key, e] : runs_)
        if (e.run.texture) SDL_DestroyTexture(e.run.texture);
    for (Face& f : faces_) TTF_CloseFont(f.font);
    // TTF stays initialised: other renderers (a screenshot next to the window) may share it.
}

TTF_Font* TextRenderer::Open(bool bold, int pixelSize, int outline) {
    TTF_Font* f = TTF_OpenFont(fontPath_[bold ? 1 : 0].c_str(), pixelSize);
    if (!f) {
        if (LogFontProblemOnce()) Log::Error("Text cannot be drawn: cannot open " + fontPath_[bold ? 1 : 0] + ": " + TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    return f;
}

// The face returned may be set to another size, or closed, by a later call, so draw with it before
// asking for the next one of the same weight and rim.
TTF_Font* TextRenderer::Font(int pixelSize, bool bold, int outline) {
    const uint64_t key = FontKey(pixelSize, bold, outline);
    Face* shared = nullptr;
    for (Face& f : faces_) {
        if (f.bold != bold || (f.outline > 0) != (outline > 0)) continue;
        if (f.pixelSize == pixelSize && f.outline == outline) {
            f.lastUsed = frame_;
            return f.font;
        }
        if (f.shared) shared = &f;
    }
    // try_emplace keeps the first frame on record. A size first asked for in frame 5 borrows the
    // shared face then; in frame 6 it no longer counts as new and gets its own, unless a face
    // already has that size.
    const auto asked = asked_.try_emplace(key, frame_).first;
    if (asked->second == frame_ && shared) {
        // New this frame: the shared face draws it.
        if (TTF_SetFontSize(shared->font, pixelSize) != 0) return nullptr;
        if (shared->outline != outline) TTF_SetFontOutline(shared->font, outline);
        shared->pixelSize = pixelSize;
        shared->outline = outline;
        shared->lastUsed = frame_;
        return shared->font;
    }
    // Asked for again (or the first of its kind): a face of its own. The oldest such face makes
    // room when there are many; runs already drawn keep their textures.
    if (faces_.size() >= kMaxFonts) {
        auto oldest = faces_.end();
        for (auto it = faces_.begin(); it != faces_.end(); ++it)
            if (!it->shared && (oldest == faces_.end() || it->lastUsed < oldest->lastUsed)) oldest = it;
        if (oldest != faces_.end()) {
            TTF_CloseFont(oldest->font);
            // Erasing shifts the faces behind it, so from here on only whether shared is null may
            // be used.
            faces_.erase(oldest);
        }
    }
    TTF_Font* f = Open(bold, pixelSize, outline);
    if (!f) return nullptr;
    // The first face of its weight and rim kind becomes the shared one, which is never evicted.
    faces_.push_back(Face{f, pixelSize, outline, bold, !shared, frame_});
    return f;
}

bool TextRenderer::Render(const std::string& text, const TextStyle& style, TextRun& out) {
    int px = 0;
    SDL_Surface* surface = Rasterise(text, style, px);
    // MakeTexture takes over the surface and frees it even when it fails.
    return surface && MakeTexture(surface, px, out);
}

SDL_Surface* TextRenderer::Rasterise(const std::string& text, const TextStyle& style, int& pixelSize) {
    int px = std::max(style.pixelSize, kMinPixelSize);
    TTF_Font* font = Font(px, style.bold, 0);
    if (!font) return nullptr;
    const bool multiline = text.find('\n') != std::string::npos;
    int width = multiline ? WidestLine(font, text) : 0, height = TTF_FontLineSkip(font);
    if (!multiline && TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return nullptr;

    // Fit: wrap when the box has room for two lines, shrink otherwise.
    int wrap = multiline ? 0 : -1;
    // A wrap of -1 draws a single line, 0 breaks only at newlines, and a positive value is the
    // width to wrap at.
    if (style.maxWidth > 0 && width > style.maxWidth) {
        if (!multiline && style.maxHeight >= 2 * TTF_FontLineSkip(font)) {
            wrap = style.maxWidth;
        } else {
            // Size 20 measuring 160 wide in a box of 100 becomes 20 * 100 / 160 = 12. The minimum
            // size wins over the box.
            px = std::max(kMinPixelSize, px * style.maxWidth / std::max(width, 1));
            font = Font(px, style.bold, 0);
            if (!font) return nullptr;
        }
    }

    SDL_Color fg{255, 255, 255, 255};
    if (style.outline)
        fg = {static_cast<Uint8>(style.rgba >> 24), static_cast<Uint8>(style.rgba >> 16), static_cast<Uint8>(style.rgba >> 8), 255};
    auto draw = [&](TTF_Font* f, SDL_Color c) -> SDL_Surface* {
        if (wrap >= 0) {
            static constexpr int kAlign[3] = {TTF_WRAPPED_ALIGN_LEFT, TTF_WRAPPED_ALIGN_CENTER, TTF_WRAPPED_ALIGN_RIGHT};
            // Alignment is stored in the face, which other styles use too, so it is set before
            // each wrapped draw.
            TTF_SetFontWrappedAlign(f, kAlign[std::clamp(style.lineAlign, 0, 2)]);
            return TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), c, static_cast<Uint32>(wrap));
        }
        return TTF_RenderUTF8_Blended(f, text.c_str(), c);
    };
    SDL_Surface* surface = draw(font, fg);
    if (!surface) return nullptr;
    if (wrap > 0 && style.maxHeight > 0 && surface->h > style.maxHeight) {
        // Wrapped it is still too tall: one shrunken line instead.
        SDL_FreeSurface(surface);
        // Here width is still that of the unwrapped line at the unchanged px, so the ratio holds:
        // size 24, 480 wide, in a box of 200 gives 10.
        px = std::max(kMinPixelSize, px * style.maxWidth / std::max(width, 1));
        font = Font(px, style.bold, 0);
        wrap = -1;
        surface = font ? draw(font, fg) : nullptr;
        if (!surface) return nullptr;
    }
    if (style.outline) {
        // Sizes below 24 get a rim of 1, size 30 gets 2. The letters are already drawn by now, so
        // fetching the rimmed face cannot disturb them.
        int rim = std::max(1, px / 12);
        TTF_Font* outlined = Font(px, style.bold, rim);
        SDL_Surface* back = outlined ? draw(outlined, SDL_Color{40, 28, 52, 255}) : nullptr;
        if (back) {
            // The rimmed surface is larger by rim on each side, so the letters move in by that
            // much to sit centred on it. Without a rimmed surface the plain letters are kept.
            SDL_Rect at{rim, rim, surface->w, surface->h};
            SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(surface, nullptr, back, &at);
            SDL_FreeSurface(surface);
            surface = back;
        }
    }
    pixelSize = px;
    return surface;
}

bool TextRenderer::MakeTexture(SDL_Surface* surface, int pixelSize, TextRun& out) {
    out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    out.width = surface->w;
    out.height = surface->h;
    out.pixelSize = pixelSize;
    SDL_FreeSurface(surface);
    if (!out.texture) return false;
    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    return true;
}

void TextRenderer::Ahead(const std::string& text, const TextStyle& style) {
    if (text.empty() || !available()) return;
    std::string key = RunKey(text, style);
    // Remembered failures count as cached too, so they are not listed again.
    if (runs_.count(key)) return;
    for (const Wanted& w : wanted_)
        if (w.key == key) return;
    wanted_.push_back({std::move(key), text, style});
}

void TextRenderer::OpenFaces() {
    if (!available()) return;
    // Plain in both weights (the interface), bold with a rim (the scene's labels). Open already,
    // they are only looked up.
    for (const auto& [bold, rim] : {std::pair{false, 0}, std::pair{true, 0}, std::pair{true, 1}})
        if (TTF_Font* f = Font(16, bold, rim)) SDL_FreeSurface(TTF_RenderUTF8_Blended(f, "0", SDL_Color{255, 255, 255, 255}));
}

// Touches the faces and the two lists but neither the SDL renderer nor runs_, which is why it can
// run off the drawing thread.
void TextRenderer::RunAhead() {
    if (!available()) return;
    OpenFaces();
    for (const Wanted& w : wanted_) {
        Drawn d{w.key, nullptr, 0};
        d.surface = Rasterise(w.text, w.style, d.pixelSize);
        // A failed run is passed on with a null surface, so that FinishAhead can record it.
        drawn_.push_back(std::move(d));
    }
    wanted_.clear();
}

void TextRenderer::FinishAhead() {
    for (Drawn& d : drawn_) {
        Entry e;
        // A failure is kept as an empty run, as Get keeps it.
        if (!d.surface || !MakeTexture(d.surface, d.pixelSize, e.run)) e.run = {};
        e.lastUsed = frame_;
        // If Get has drawn the same run meanwhile, the cached one stays, since callers may hold a
        // pointer to it, and the new texture goes.
        if (!runs_.emplace(std::move(d.key), e).second && e.run.texture) SDL_DestroyTexture(e.run.texture);
    }
    drawn_.clear();
    // Runs listed but not rasterised are dropped here; Get draws them when asked.
    wanted_.clear();
}

// The pointer stays valid while other runs are added, as map entries do not move, but only until
// EndFrame drops the run.
const TextRun* TextRenderer::Get(const std::string& text, const TextStyle& style) {
    if (text.empty() || !available()) return nullptr;
    std::string key = RunKey(text, style);
    auto it = runs_.find(key);
    if (it == runs_.end()) {
        Entry e;
        if (!Render(text, style, e.run)) {
            // Remember the failure as an empty run so it is not retried every frame.
            e.run = {};
        }
        it = runs_.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = frame_;
    return it->second.run.texture ? &it->second.run : nullptr;
}

void TextRenderer::EndFrame(int maxAgeFrames) {
    ++frame_;
    // Sweeps every 30th frame, so runs can outstay their age: last used in frame 10 with an age of
    // 120, a run survives frame 120 and goes at 150.
    if (frame_ % 30 != 0) return;
    for (auto it = runs_.begin(); it != runs_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<uint64_t>(maxAgeFrames)) {
            if (it->second.run.texture) SDL_DestroyTexture(it->second.run.texture);
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::render
