#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/render/Affine.h"
#include "engine/render/SpriteCache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_Vertex;
struct SDL_FRect;

namespace engine {
class Image;
class MeshRenderer;
class ParticleEffect;
class Text;
class Text3D;
class Transform;
struct Sprite;
}  // namespace engine

namespace engine::render {

class TextRenderer;
struct TextStyle;

// What the last frame cost, for the benchmark and the tests.
struct FrameStats {
    int triangles = 0;     // scene triangles drawn (after culling)
    int geometryCalls = 0; // SDL_RenderGeometry batches of the scene
    int images = 0;        // interface images drawn
    int texts = 0;         // interface and scene texts drawn
    long opaquePixels = 0;   // scene pixels filled without blending (overdraw included)
    long blendedPixels = 0;  // scene pixels blended
    int levelPieces = 0, hiddenLevels = 0;  // level faces' grid pieces, and those hidden under others
};

// Draws the frame into an SDL renderer: first the scene through every active camera (in depth
// order) as flat-shaded low-poly meshes, particle bursts and camera-facing labels, depth-sorted
// back to front; then the root canvases over it, letterboxed from the 1080 × 1920 reference;
// last the scene objects of interface cameras (those that see only interface layers), so effects
// flying over the interface are drawn on top of it.
//
// The frame is drawn at the renderer's output size (its viewport, when one is set); the game's
// screen coordinates (Input::screenSize, y up) are scaled to it, so a high-density window shows
// the same picture.
class Renderer : public FrameRenderer {
public:
    explicit Renderer(SDL_Renderer* target);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the whole frame (the frame loop's step 8). Presenting is the caller's business.
    void DrawFrame() override;
    // Pixels of sprite drawing allowed per frame (negative: no limit, for screenshots and tests).
    void SetSpritePixelBudget(long pixels);

    const FrameStats& stats() const { return stats_; }
    SpriteCache& sprites() { return *sprites_; }
    TextRenderer& texts() { return *texts_; }

private:
    // A face or particle of the scene, waiting to be sorted.
    struct Item {
        float depth;
        uint32_t first, count;  // vertices in scratch_
        bool blend;
    };
    struct Label {
        float depth;
        const Text3D* text;
        Vec2 at;      // SDL pixels
        float pixels; // glyph height
    };
    // A level face's piece in its world grid cell, for hiding covered ones.
    struct Level {
        uint64_t cell;
        float height;
        bool full;  // fills the whole cell, opaque
        uint32_t item;
    };
    // A flat face under the whole view, which may be drawn as the background.
    struct Backdrop {
        float height;
        uint32_t rgba;
        uint32_t firstItem, endItem;
        bool coversView;
        std::vector<Vec2> outline;  // on screen, output pixels
        int mesh;                   // which mesh of the camera's pass it belongs to
    };
    struct Drawable {
        const GameObject* object;
        Affine world;
        const MeshRenderer* mesh;
        const ParticleEffect* effect;
        const Text3D* label;
    };
    // A camera's world → screen mapping as a matrix: the pass projects many thousands of points.
    struct FastView {
        Vec3 c0, c1, c2;  // world → view, by columns
        Vec3 eye;
        bool orthographic = true;
        float kx = 1, ky = 1, ox = 0, oy = 0;  // view → screen
        FastView() = default;
        explicit FastView(const CameraProjection& p)
            : c0(p.inverseRotation.Rotate({1, 0, 0})), c1(p.inverseRotation.Rotate({0, 1, 0})),
              c2(p.inverseRotation.Rotate({0, 0, 1})), eye(p.eye), orthographic(p.orthographic) {
            const float hh = p.orthographic ? (p.halfHeight != 0 ? p.halfHeight : 1e-6f) : p.tanHalfFov;
            kx = p.rect.width * 0.5f / (hh * p.aspect);
            ky = p.rect.height * 0.5f / hh;
            ox = p.rect.x + p.rect.width * 0.5f;
            oy = p.rect.y + p.rect.height * 0.5f;
        }
        // Screen pixels (y up); z is the distance along the view, as CameraProjection gives it.
        Vec3 ToScreen(Vec3 w) const {
            const Vec3 d = w - eye;
            const Vec3 v = c0 * d.x + c1 * d.y + c2 * d.z;
            if (orthographic) return {ox + v.x * kx, oy + v.y * ky, v.z};
            const float z = std::fabs(v.z) > 1e-9f ? v.z : 1e-9f;
            return {ox + v.x / z * kx, oy + v.y / z * ky, v.z};
        }
    };

    void CollectScene(const Transform* t, const Affine& parent);
    void PrepareAhead(const std::vector<Camera*>& cameras);
    // Waits for what PrepareAhead began and takes it in; before anything draws text or sprites.
    void FinishAhead();
    void DrawCamera(const CameraProjection& camera, uint32_t cullingMask);
    void AddMesh(const MeshRenderer& mesh, const Affine& world, const CameraProjection& cam);
    bool AddLevelFace(const Vec3* world, int count, Vec3 normal, uint32_t rgba, const CameraProjection& cam);
    bool AddWallFace(const Vec3* world, int count, Vec3 normal, uint32_t rgba);
    void AddParticles(const ParticleEffect& effect, const Affine& world, const CameraProjection& cam);
    void AddPolygon(const Vec3* screen, int count, float depth, uint32_t rgba);
    void HideCoveredLevels(const CameraProjection& cam);
    void FillOutside(const std::vector<Vec2>& outline, const SDL_FRect& area, Color colour);
    void FlushScene();
    void CollectLabels(const CameraProjection& cam, uint32_t cullingMask, std::vector<Label>& out) const;
    // How a label is drawn; false when it is not (clear, tiny or far off screen).
    bool LabelStyle(const Label& label, TextStyle& style) const;
    void DrawLabels(std::vector<Label>& labels);

    // `alpha`: the canvas groups' product; `shade`: darkening of a held button's subtree.
    void DrawWidgets(const Transform* t, float alpha, float shade);
    void DrawImage(const Image& image, float alpha, float shade);
    // The part of the output the interface may draw on now: inside the innermost mask.
    SDL_Rect Visible() const;
    void DrawText(const Text& text, float alpha, float shade);
    void DrawSaveProblem();

    struct Point2 {
        float x, y;
    };
    Point2 ToTarget(float x, float yUp) const { return {x * sx_, (screen_.y - yUp) * sy_}; }

    SDL_Renderer* target_;
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<TextRenderer> texts_;
    FrameStats stats_;
    Vec2 screen_;           // game screen size (y up)
    float sx_ = 1, sy_ = 1; // game pixels → output pixels
    int outW_ = 0, outH_ = 0;  // output pixels
    std::vector<Drawable> drawables_;
    std::vector<Item> items_;
    std::vector<Level> levels_;
    FastView view_;
    std::vector<Vec3> piece_, tmp_;  // level and wall cutting, reused
    std::unordered_map<uint64_t, std::vector<float>> covers_;
    std::vector<Backdrop> backdrops_;
    // The two lowest visible points of the camera's meshes, with the mesh they belong to.
    std::pair<float, int> lowest_[2];
    int meshIndex_ = 0;
    Color clear_;               // the first camera's clear colour
    bool firstCamera_ = false;  // drawing the first camera (which cleared the screen)
    std::vector<SDL_Vertex> scratch_;  // vertices of items_, before sorting
    std::vector<SDL_Vertex> sorted_;   // the frame's geometry in drawing order
    // Drawing width / height per sprite path, for preserveAspect.
    std::unordered_map<std::string, std::pair<const Sprite*, float>> aspects_;
    std::vector<SDL_Rect> clips_;      // interface masks, innermost last
    // Drawing ahead (the first frame): the interface walked without drawing, listing its sprites
    // and texts.
    bool collecting_ = false, preparing_ = false;
    uint64_t frames_ = 0;
    std::vector<SpriteCache::Request> wanted_;
    std::function<void(int)> ahead_;
    const GameObject* pressed_ = nullptr;     // the button held down this frame
    const GameObject* pressStart_ = nullptr;  // the button the press began on (compared, never used)
};

}  // namespace engine::render
