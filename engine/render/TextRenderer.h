#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct _TTF_Font;

namespace engine::render {

// A rendered piece of text: one texture for the whole run, so a label costs one copy per frame.
struct TextRun {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    int pixelSize = 0;  // the size actually used (smaller than asked when shrunk to fit)
};

// How a run is asked for.
struct TextStyle {
    int pixelSize = 16;
    bool bold = false;
    // Fit inside this box (pixels, 0 = no limit): wrap when there is room for more lines,
    // otherwise shrink, so a label never spills out of its rectangle.
    int maxWidth = 0, maxHeight = 0;
    // A dark rim for labels drawn over the busy 3D scene; the colour is baked in then.
    bool outline = false;
    uint32_t rgba = 0xFFFFFFFF;  // only used with outline; plain runs are white and tinted when drawn
    // How the lines of a wrapped or multi-line text line up: 0 left, 1 centre, 2 right.
    int lineAlign = 0;
};

// DejaVu Sans through SDL2_ttf. Runs are cached by text and style and dropped when unused for a
// while. Opening a font face costs far more than drawing a few glyphs (the light hinting studies
// each face once), so a frame's new sizes are drawn by one face per weight and rim, set to each
// size in turn; a size asked for again in a later frame (a counter that keeps changing) gets a
// face of its own, which keeps its glyphs.
class TextRenderer {
public:
    explicit TextRenderer(SDL_Renderer* renderer);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The run, or nullptr for empty text or when the font cannot be loaded (logged once).
    const TextRun* Get(const std::string& text, const TextStyle& style);
    // Drops runs unused for `maxAgeFrames` frames; call once per frame.
    void EndFrame(int maxAgeFrames = 120);
    // Drawing ahead, for a frame that draws much text for the first time: `Ahead` lists runs the
    // frame will ask for; `RunAhead` opens the faces most frames draw with (the hinting studies a
    // face on its first glyph) and rasterises the listed runs, on any thread while nothing else
    // uses this renderer's text; `FinishAhead`, on the drawing thread, makes their textures.
    void Ahead(const std::string& text, const TextStyle& style);
    // The first part of RunAhead, on its own: a screenshot's target opens the faces while the game
    // still runs up to the picture.
    void OpenFaces();
    void RunAhead();
    void FinishAhead();
    bool available() const { return fontPath_[0].size() > 0; }
    std::size_t cachedRuns() const { return runs_.size(); }

private:
    struct Entry {
        TextRun run;
        uint64_t lastUsed = 0;
    };
    struct Face {
        _TTF_Font* font = nullptr;
        int pixelSize = 0, outline = 0;
        bool bold = false;
        bool shared = false;  // set to each new size in turn
        uint64_t lastUsed = 0;
    };
    // A run rasterised and not yet a texture.
    struct Drawn {
        std::string key;
        SDL_Surface* surface = nullptr;
        int pixelSize = 0;
    };
    struct Wanted {
        std::string key, text;
        TextStyle style;
    };
    _TTF_Font* Font(int pixelSize, bool bold, int outline);
    _TTF_Font* Open(bool bold, int pixelSize, int outline);
    bool Render(const std::string& text, const TextStyle& style, TextRun& out);
    SDL_Surface* Rasterise(const std::string& text, const TextStyle& style, int& pixelSize);
    bool MakeTexture(SDL_Surface* surface, int pixelSize, TextRun& out);

    SDL_Renderer* renderer_;
    std::string fontPath_[2];  // regular, bold
    std::unordered_map<std::string, Entry> runs_;
    std::vector<Face> faces_;
    std::vector<Wanted> wanted_;
    std::vector<Drawn> drawn_;
    std::unordered_map<uint64_t, uint64_t> asked_;  // font key → the frame it was first asked for in
    uint64_t frame_ = 0;
    bool ttfStarted_ = false;
};

}  // namespace engine::render
