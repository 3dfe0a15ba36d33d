#include "engine/render/Renderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/render/MeshGeometry.h"
#include "engine/render/Motion.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRasterizer.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/Workers.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Letterbox.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"

namespace engine::render {

namespace {

// Faces larger than this on screen are cut into pieces before sorting, so a floor slab or the
// ground sorts against the small things standing on it piece by piece instead of as one.
constexpr float kSplitPixels = 40;
constexpr int kMaxSplit = 16;
// The world grid level faces are cut on (world units).
constexpr float kLevelCell = 1.0f;
// Text taller than this is drawn at this size: a zoomed-in label must not make a giant texture.
constexpr int kMaxTextPixels = 400;
// How much darker a held button is drawn.
constexpr float kPressedShade = 0.8f;

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

uint32_t Pack(Color c, float brightness, float alpha) {
    return (uint32_t{Byte(c.r * brightness)} << 24) | (uint32_t{Byte(c.g * brightness)} << 16) |
           (uint32_t{Byte(c.b * brightness)} << 8) | Byte(c.a * alpha);
}

SDL_Color Unpack(uint32_t rgba) {
    return {static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8),
            static_cast<Uint8>(rgba)};
}

// Cuts a polygon to lo ≤ p[axis] ≤ hi (Sutherland–Hodgman); false when nothing is left.
bool ClipAxis(std::vector<Vec3>& poly, std::vector<Vec3>& tmp, int axis, float lo, float hi) {
    auto coord = [axis](const Vec3& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    auto pass = [&](std::vector<Vec3>& in, std::vector<Vec3>& out, float bound, bool keepAbove) {
        out.clear();
        for (std::size_t k = 0; k < in.size(); ++k) {
            const Vec3 &p = in[k], &q = in[(k + 1) % in.size()];
            const float cp = coord(p), cq = coord(q);
            const bool pin = keepAbove ? cp >= bound : cp <= bound, qin = keepAbove ? cq >= bound : cq <= bound;
            if (pin) out.push_back(p);
            if (pin != qin) out.push_back(p + (q - p) * ((bound - cp) / (cq - cp)));
        }
    };
    pass(poly, tmp, lo, true);
    pass(tmp, poly, hi, false);
    return poly.size() >= 3;
}

float bottomOf(const Vec3* world, int count) {
    float y = 1e30f;
    for (int i = 0; i < count; ++i) y = std::min(y, world[i].y);
    return y;
}

uint64_t CellKey(int i, int j) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 32) | static_cast<uint32_t>(j);
}

// The point of a unit square (s along bottom-left → bottom-right, t along bottom-left → top-left)
// on a widget's corners.
Vec2 OnQuad(const RectTransform::Corners& c, float s, float t) {
    return c[0] + (c[3] - c[0]) * s + (c[1] - c[0]) * t;
}

// Where a radial fill's edge crosses the unit square, for an angle in radians (0 = right,
// counter-clockwise), seen from the centre.
Vec2 SquareEdge(float angle) {
    float dx = std::cos(angle), dy = std::sin(angle);
    float m = std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

// The filled part of an image as a convex-or-fan polygon in unit square coordinates. Returns
// false when nothing is to be drawn. `fan` says the first point is the centre of a fan.
bool FillPolygon(const Image& img, std::vector<Vec2>& out, bool& fan) {
    out.clear();
    fan = false;
    const float f = img.fillAmount();
    const Image::FillMethod method = img.fillMethod();
    if (method == Image::FillMethod::None || f >= 1.0f) {
        out = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        return true;
    }
    if (f <= 0) return false;
    switch (method) {
        case Image::FillMethod::Horizontal: {
            float a = img.fillOrigin() == Image::kOriginRight ? 1 - f : 0, b = a + f;
            out = {{a, 0}, {a, 1}, {b, 1}, {b, 0}};
            return true;
        }
        case Image::FillMethod::Vertical: {
            float a = img.fillOrigin() == Image::kOriginTop ? 1 - f : 0, b = a + f;
            out = {{0, a}, {0, b}, {1, b}, {1, a}};
            return true;
        }
        case Image::FillMethod::Radial360: {
            // Origins: bottom, right, top, left; the sweep goes clockwise unless told otherwise.
            static constexpr float kStart[4] = {-kPi / 2, 0, kPi / 2, kPi};
            float start = kStart[std::clamp(img.fillOrigin(), 0, 3)];
            float sweep = 2 * kPi * f * (img.fillClockwise() ? -1.0f : 1.0f);
            fan = true;
            out.push_back({0.5f, 0.5f});
            out.push_back(SquareEdge(start));
            // Corners of the square lie at odd multiples of 45°; the edge is straight between them.
            const float end = start + sweep;
            const float dir = sweep < 0 ? -1.0f : 1.0f;
            float k = std::floor((start - kPi / 4) / (kPi / 2));
            for (int i = 0; i < 6; ++i) {
                float corner = kPi / 4 + (k + static_cast<float>(dir > 0 ? i + 1 : -i)) * (kPi / 2);
                if (dir > 0 ? corner <= start + 1e-5f : corner >= start - 1e-5f) continue;
                if (dir > 0 ? corner >= end : corner <= end) break;
                out.push_back(SquareEdge(corner));
            }
            out.push_back(SquareEdge(end));
            return true;
        }
        case Image::FillMethod::None:
            break;
    }
    return false;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* target)
    : target_(target), sprites_(std::make_unique<SpriteCache>(target)), texts_(std::make_unique<TextRenderer>(target)) {}

Renderer::~Renderer() { FinishAhead(); }

void Renderer::PrepareAhead(const std::vector<Camera*>& cameras) {
    // The interface walked as it will be drawn, drawing nothing: which sprites at which sizes,
    // which texts in which styles.
    collecting_ = true;
    wanted_.clear();
    for (Canvas* canvas : Canvas::InDrawOrder()) {
        if (!canvas->gameObject()->activeInHierarchy()) continue;
        clips_.clear();
        DrawWidgets(canvas->gameObject()->transform(), 1.0f, 1.0f);
    }
    clips_.clear();
    SDL_RenderSetClipRect(target_, nullptr);
    collecting_ = false;
    // The scene's labels, which the cameras will draw first.
    std::vector<Label> labels;
    for (Camera* c : cameras) {
        labels.clear();
        CollectLabels(c->projection(), c->cullingMask(), labels);
        TextStyle style;
        for (const Label& l : labels)
            if (LabelStyle(l, style)) texts_->Ahead(l.text->text(), style);
    }
    const int pieces = sprites_->PrepareAhead(wanted_);
    // The text first: one piece, and the longest.
    ahead_ = [this](int i) {
        if (i == 0) texts_->RunAhead();
        else sprites_->RunAhead(i - 1);
    };
    Workers::Begin(pieces + 1, ahead_);
    preparing_ = true;
}

void Renderer::FinishAhead() {
    if (!preparing_) return;
    Workers::Wait();
    preparing_ = false;
    sprites_->FinishAhead();
    texts_->FinishAhead();
}

void Renderer::SetSpritePixelBudget(long pixels) { sprites_->SetPixelBudget(pixels); }

void Renderer::DrawFrame() {
    stats_ = {};
    // The viewport, when one is set, is the frame (a window may show the game in a band).
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(target_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(target_, &viewport);
    if (viewport.w > 0 && viewport.h > 0) ow = viewport.w, oh = viewport.h;
    outW_ = ow;
    outH_ = oh;
    screen_ = Input::screenSize();
    if (!(screen_.x > 0) || !(screen_.y > 0)) screen_ = {static_cast<float>(ow), static_cast<float>(oh)};
    sx_ = static_cast<float>(ow) / screen_.x;
    sy_ = static_cast<float>(oh) / screen_.y;
    SDL_RenderSetClipRect(target_, nullptr);

    // Cameras in depth order; the first one clears the screen with its colour.
    std::vector<Camera*> cameras;
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    Color clear = cameras.empty() ? Color{0.12f, 0.13f, 0.18f, 1} : cameras.front()->clearColor();
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target_, Byte(clear.r), Byte(clear.g), Byte(clear.b), 255);
    SDL_RenderClear(target_);

    // An interface camera (one that sees the interface layer and not the default one) draws its
    // scene objects, such as coin bursts flying to the counter, over the canvases.
    auto isInterface = [](const Camera* c) {
        return (c->cullingMask() & LayerMask(Layers::UI)) && !(c->cullingMask() & LayerMask(Layers::Default));
    };
    drawables_.clear();
    if (!cameras.empty())
        for (const Transform* root : Scene::Current().roots()) CollectScene(root, Affine::Identity());
    // The first frame of a renderer that may make everything at once (a screenshot's) makes its
    // sprites and rasterises its texts on the worker threads while the scene is drawn.
    if (frames_++ == 0 && sprites_->pixelBudget() < 0) PrepareAhead(cameras);
    clear_ = clear;
    firstCamera_ = true;
    for (Camera* c : cameras)
        if (!isInterface(c)) {
            DrawCamera(c->projection(), c->cullingMask());
            firstCamera_ = false;
        }

    // A button pressed and still held under the pointer is drawn a shade darker, as feedback for
    // the press (a drag that started elsewhere and passes over it does not count).
    const GameObject* under = nullptr;
    if (Input::GetMouseButton(0) && EventSystem::IsPointerOverGameObject())
        if (Button* b = EventSystem::ButtonOf(EventSystem::PointerTarget()); b && b->IsInteractable())
            under = b->gameObject();
    if (Input::GetMouseButtonDown(0)) pressStart_ = under;
    if (!Input::GetMouseButton(0)) pressStart_ = nullptr;
    pressed_ = under && under == pressStart_ ? under : nullptr;
    FinishAhead();
    for (Canvas* canvas : Canvas::InDrawOrder()) {
        const GameObject* o = canvas->gameObject();
        if (!o->activeInHierarchy()) continue;
        clips_.clear();
        DrawWidgets(o->transform(), 1.0f, 1.0f);
    }
    SDL_RenderSetClipRect(target_, nullptr);
    firstCamera_ = false;
    for (Camera* c : cameras)
        if (isInterface(c)) DrawCamera(c->projection(), c->cullingMask());
    DrawSaveProblem();
    sprites_->EndFrame();
    texts_->EndFrame();
}

// While saving fails the player must know, whatever screen is up: the store's words in red on a
// dark band across the top of the frame.
void Renderer::DrawSaveProblem() {
    const std::string& problem = PreferenceStore::Current().saveProblem();
    if (problem.empty()) return;
    const float width = screen_.x * sx_, height = screen_.y * sy_;
    const float margin = std::round(height * 0.01f);
    TextStyle style;
    style.pixelSize = std::clamp(static_cast<int>(std::lround(height / 48)), 10, 40);
    style.maxWidth = std::max(1, static_cast<int>(width - 2 * margin));
    style.maxHeight = std::max(1, static_cast<int>(height / 4));
    const TextRun* run = texts_->Get(problem, style);
    if (!run) return;
    const SDL_FRect band{0, 0, width, static_cast<float>(run->height) + 2 * margin};
    SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(target_, 20, 0, 0, 215);
    SDL_RenderFillRectF(target_, &band);
    const SDL_FRect at{margin, margin, static_cast<float>(run->width), static_cast<float>(run->height)};
    SDL_SetTextureColorMod(run->texture, 255, 90, 80);
    SDL_SetTextureAlphaMod(run->texture, 255);
    SDL_RenderCopyF(target_, run->texture, nullptr, &at);
    ++stats_.texts;
}

// World placements of everything that draws, with the animators' motion folded in. Interface
// objects (anything under a canvas) are the interface pass's.
void Renderer::CollectScene(const Transform* t, const Affine& parent) {
    const GameObject* o = t->gameObject();
    if (!o->activeSelf() || o->destroyed()) return;
    // One look at the components: the canvas test, the animator and what there is to draw.
    Drawable d{o, {}, nullptr, nullptr, nullptr};
    const Animator* anim = nullptr;
    for (const auto& c : o->components()) {
        const Component* k = c.get();
        if (dynamic_cast<const Canvas*>(k)) return;
        if (auto* m = dynamic_cast<const MeshRenderer*>(k)) {
            if (!d.mesh && m->visible()) d.mesh = m;
        } else if (auto* p = dynamic_cast<const ParticleEffect*>(k)) {
            if (!d.effect && p->IsPlaying()) d.effect = p;
        } else if (auto* l = dynamic_cast<const Text3D*>(k)) {
            if (!d.label && l->enabled() && !l->text().empty()) d.label = l;
        } else if (auto* a = dynamic_cast<const Animator*>(k)) {
            if (!anim) anim = a;
        }
    }
    Affine world = parent * Affine::TRS(t->localPosition(), t->localRotation(), t->localScale());
    if (anim) world = world * AnimatorMotion(*anim);
    if (d.mesh || d.effect || d.label) {
        d.world = world;
        drawables_.push_back(d);
    }
    for (const Transform* child : t->children()) CollectScene(child, world);
}

void Renderer::DrawCamera(const CameraProjection& cam, uint32_t cullingMask) {
    items_.clear();
    scratch_.clear();
    levels_.clear();
    backdrops_.clear();
    lowest_[0] = lowest_[1] = {1e30f, -1};
    meshIndex_ = 0;
    view_ = FastView(cam);
    for (const Drawable& d : drawables_) {
        const int layer = d.object->layer();
        if (layer < 0 || layer > 31 || !(cullingMask & (1u << layer))) continue;
        if (d.mesh) AddMesh(*d.mesh, d.world, cam);
        if (d.effect) AddParticles(*d.effect, d.world, cam);
    }
    std::vector<Label> labels;
    CollectLabels(cam, cullingMask, labels);
    // A camera given part of the screen draws only there.
    const bool partial = cam.rect.x > 0.5f || cam.rect.y > 0.5f || cam.rect.width < screen_.x - 0.5f ||
                         cam.rect.height < screen_.y - 0.5f;
    if (partial) {
        Point2 tl = ToTarget(cam.rect.x, cam.rect.y + cam.rect.height);
        SDL_Rect clip{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)),
                      static_cast<int>(std::lround(cam.rect.width * sx_)), static_cast<int>(std::lround(cam.rect.height * sy_))};
        SDL_RenderSetClipRect(target_, &clip);
    }
    HideCoveredLevels(cam);
    FlushScene();
    DrawLabels(labels);
    if (partial) SDL_RenderSetClipRect(target_, nullptr);
}

void Renderer::CollectLabels(const CameraProjection& cam, uint32_t cullingMask, std::vector<Label>& out) const {
    const FastView view(cam);
    for (const Drawable& d : drawables_) {
        const int layer = d.object->layer();
        const Text3D* t = d.label;
        if (!t || layer < 0 || layer > 31 || !(cullingMask & (1u << layer))) continue;
        Vec3 s = view.ToScreen(d.world.t);
        if (s.z < cam.nearClip) continue;
        float unitPixels = cam.orthographic ? cam.rect.height / (2 * std::max(cam.halfHeight, 1e-4f))
                                            : cam.rect.height / (2 * s.z * std::max(cam.tanHalfFov, 1e-4f));
        float scale = d.world.cy.Length();
        Point2 at = ToTarget(s.x, s.y);
        out.push_back({s.z, t, {at.x, at.y}, t->fontSize() * scale * unitPixels * sy_});
    }
}

void Renderer::AddPolygon(const Vec3* screen, int count, float depth, uint32_t rgba) {
    SDL_Color col = Unpack(rgba);
    auto first = static_cast<uint32_t>(scratch_.size());
    for (int i = 1; i + 1 < count; ++i)
        for (int k : {0, i, i + 1}) {
            Point2 p = ToTarget(screen[k].x, screen[k].y);
            scratch_.push_back(SDL_Vertex{{p.x, p.y}, col, {0, 0}});
        }
    items_.push_back({depth, first, static_cast<uint32_t>(scratch_.size()) - first, col.a < 255});
}

void Renderer::AddMesh(const MeshRenderer& mesh, const Affine& world, const CameraProjection& cam) {
    const ShapeGeometry& g = GeometryOf(mesh.shape());
    const Vec3 size = mesh.size();
    ++meshIndex_;
    float meshLow = 1e30f;
    struct Done {
        Renderer& r;
        float& low;
        ~Done() {
            // The two lowest meshes: a backdrop needs the lowest point of every other mesh.
            if (low < r.lowest_[0].first) r.lowest_[1] = r.lowest_[0], r.lowest_[0] = {low, r.meshIndex_};
            else if (low < r.lowest_[1].first) r.lowest_[1] = {low, r.meshIndex_};
        }
    } done{*this, meshLow};
    const Affine a = world * Affine::TRS(mesh.offset(), Quat::Identity(), size);
    const bool mirrored = a.Determinant() < 0;
    const Vec3 forward = cam.rotation.Rotate({0, 0, 1});
    // A key light from above, a little from the camera's left and front: tops are brightest,
    // the two visible sides of a box differ, so the low-poly shapes read clearly.
    const Vec3 light = (Vec3{0, 1, 0} * 0.8f + cam.rotation.Rotate({-1, 0, 0}) * 0.35f - forward * 0.45f).Normalized();
    const Color colour = mesh.color();
    const float r = cam.rect.x, rr = cam.rect.x + cam.rect.width, b = cam.rect.y, bt = cam.rect.y + cam.rect.height;

    Vec3 world3[64], screen[64];
    for (const ShapeGeometry::Face& f : g.faces) {
        const int n = std::min<int>(f.count, 64);
        for (int i = 0; i < n; ++i) world3[i] = a.Point(g.vertices[f.first + i]);
        Vec3 normal = Cross(world3[1] - world3[0], world3[2] - world3[0]).Normalized();
        if (mirrored) normal = -normal;
        Vec3 toEye = cam.orthographic ? -forward : (cam.eye - world3[0]);
        if (Dot(normal, toEye) <= 0) {
            if (!g.doubleSided) continue;
            normal = -normal;
        }
        float minx = 1e30f, maxx = -1e30f, miny = 1e30f, maxy = -1e30f;
        bool behind = false;
        for (int i = 0; i < n; ++i) {
            screen[i] = view_.ToScreen(world3[i]);
            behind = behind || screen[i].z < cam.nearClip;
            minx = std::min(minx, screen[i].x), maxx = std::max(maxx, screen[i].x);
            miny = std::min(miny, screen[i].y), maxy = std::max(maxy, screen[i].y);
        }
        if (behind || maxx < r || minx > rr || maxy < b || miny > bt) continue;
        const float brightness = 0.5f + 0.55f * std::max(0.0f, Dot(normal, light));
        const uint32_t rgba = Pack(colour, brightness, 1);

        auto depthOf = [&](const Vec3* p, int count) {
            float z = 0;
            for (int i = 0; i < count; ++i) z += p[i].z;
            return z / static_cast<float>(count);
        };
        // Level faces (grounds, floor tops, belts, rails) are cut on one world grid and sorted by
        // their cell's centre, so a thin thing lying on a bigger surface always sorts above it.
        if (std::fabs(normal.y) > 0.9f && std::fabs(forward.y) > 0.05f && AddLevelFace(world3, n, normal, rgba, cam)) {
            meshLow = std::min(meshLow, bottomOf(world3, n));
            continue;
        }
        meshLow = std::min(meshLow, bottomOf(world3, n));
        if (std::fabs(normal.y) < 0.02f && (std::fabs(normal.x) > 0.999f || std::fabs(normal.z) > 0.999f) &&
            std::fabs(forward.y) > 0.05f && AddWallFace(world3, n, normal, rgba))
            continue;
        if (n == 4) {
            auto len = [](Vec3 p, Vec3 q) { return std::hypot(p.x - q.x, p.y - q.y); };
            int nu = std::clamp(static_cast<int>(std::max(len(screen[0], screen[3]), len(screen[1], screen[2])) / kSplitPixels) + 1, 1, kMaxSplit);
            int nv = std::clamp(static_cast<int>(std::max(len(screen[0], screen[1]), len(screen[3], screen[2])) / kSplitPixels) + 1, 1, kMaxSplit);
            if (nu > 1 || nv > 1) {
                // Bilinear pieces of the (planar) quad, each sorted on its own.
                auto at = [&](int i, int j) {
                    float s = static_cast<float>(i) / nu, t = static_cast<float>(j) / nv;
                    Vec3 bottom = screen[0] + (screen[3] - screen[0]) * s, top = screen[1] + (screen[2] - screen[1]) * s;
                    return bottom + (top - bottom) * t;
                };
                for (int i = 0; i < nu; ++i)
                    for (int j = 0; j < nv; ++j) {
                        Vec3 q[4] = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
                        AddPolygon(q, 4, depthOf(q, 4), rgba);
                    }
                continue;
            }
        }
        AddPolygon(screen, n, depthOf(screen, n), rgba);
    }
}

bool Renderer::AddLevelFace(const Vec3* world, int count, Vec3 normal, uint32_t rgba, const CameraProjection& cam) {
    // The plane's height over the ground: y(x, z).
    const float d = Dot(normal, world[0]);
    auto heightAt = [&](float x, float z) { return (d - normal.x * x - normal.z * z) / normal.y; };
    float minx = 1e30f, maxx = -1e30f, minz = 1e30f, maxz = -1e30f;
    for (int i = 0; i < count; ++i) {
        minx = std::min(minx, world[i].x), maxx = std::max(maxx, world[i].x);
        minz = std::min(minz, world[i].z), maxz = std::max(maxz, world[i].z);
    }
    // Only the part the camera sees: where the corners of the view meet the plane.
    const Vec3 forward = cam.rotation.Rotate({0, 0, 1});
    float vminx = 1e30f, vmaxx = -1e30f, vminz = 1e30f, vmaxz = -1e30f;
    const float h = world[0].y;
    Vec2 viewCorners[4];
    int cornerIndex = 0;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
        Vec3 onNear = cam.ScreenToWorld({cam.rect.x + corner.x * cam.rect.width, cam.rect.y + corner.y * cam.rect.height,
                                         cam.orthographic ? 0.0f : 1.0f});
        Vec3 dir = cam.orthographic ? forward : (onNear - cam.eye).Normalized();
        Vec3 from = cam.orthographic ? onNear : cam.eye;
        if (std::fabs(dir.y) < 1e-4f) return false;
        float t = (h - from.y) / dir.y;
        if (t < 0) return false;  // the view does not reach the plane there: sort it the plain way
        Vec3 p = from + dir * t;
        viewCorners[cornerIndex++] = {p.x, p.z};
        vminx = std::min(vminx, p.x), vmaxx = std::max(vmaxx, p.x);
        vminz = std::min(vminz, p.z), vmaxz = std::max(vmaxz, p.z);
    }
    // A flat, opaque face may become the background (see HideCoveredLevels): note whether it lies
    // under the whole view, and its outline on screen.
    const bool backdrop = std::fabs(normal.y) > 0.9999f && (rgba & 0xFF) == 0xFF;
    bool coversView = backdrop;
    for (int c = 0; c < 4 && coversView; ++c) {
        // Inside the convex polygon: on the same side of every edge.
        float sign = 0;
        for (int k = 0; k < count && coversView; ++k) {
            const Vec3 &a = world[k], &b = world[(k + 1) % count];
            float cross = (b.x - a.x) * (viewCorners[c].y - a.z) - (b.z - a.z) * (viewCorners[c].x - a.x);
            if (sign == 0) sign = cross;
            else if (cross * sign < 0) coversView = false;
        }
    }
    std::vector<Vec2> outline;
    bool outlineOk = backdrop;
    for (int k = 0; k < count && backdrop; ++k) {
        Vec3 sp = view_.ToScreen(world[k]);
        outlineOk = outlineOk && sp.z >= cam.nearClip;
        Point2 q = ToTarget(sp.x, sp.y);
        outline.push_back({q.x, q.y});
    }
    const auto firstItem = static_cast<uint32_t>(items_.size());
    minx = std::max(minx, vminx - kLevelCell), maxx = std::min(maxx, vmaxx + kLevelCell);
    minz = std::max(minz, vminz - kLevelCell), maxz = std::min(maxz, vmaxz + kLevelCell);
    if (minx >= maxx || minz >= maxz) return true;  // out of view
    const int i0 = static_cast<int>(std::floor(minx / kLevelCell)), i1 = static_cast<int>(std::ceil(maxx / kLevelCell));
    const int j0 = static_cast<int>(std::floor(minz / kLevelCell)), j1 = static_cast<int>(std::ceil(maxz / kLevelCell));
    if (static_cast<long>(i1 - i0) * (j1 - j0) > 20000) return false;

    std::vector<Vec3>& piece = piece_;
    std::vector<Vec3>& tmp = tmp_;
    Vec3 screen[64];
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
            const float x0 = i * kLevelCell, x1 = x0 + kLevelCell, z0 = j * kLevelCell, z1 = z0 + kLevelCell;
            piece.assign(world, world + count);
            if (!ClipAxis(piece, tmp, 0, x0, x1) || !ClipAxis(piece, tmp, 2, z0, z1) || piece.size() > 64) continue;
            for (std::size_t k = 0; k < piece.size(); ++k) screen[k] = view_.ToScreen(piece[k]);
            // The cell's farthest corner: pieces of one cell compare by height alone (a belt over
            // its floor), and a piece reaching under a wall sorts behind the wall.
            float depth = -1e30f;
            for (float cx : {x0, x1})
                for (float cz : {z0, z1}) depth = std::max(depth, view_.ToScreen({cx, heightAt(cx, cz), cz}).z);
            AddPolygon(screen, static_cast<int>(piece.size()), depth, rgba);
            // Whether the piece fills its whole cell, for hiding what lies just below it.
            float area = 0;
            for (std::size_t k = 0; k < piece.size(); ++k) {
                const Vec3 &p = piece[k], &q = piece[(k + 1) % piece.size()];
                area += p.x * q.z - q.x * p.z;
            }
            const bool full = std::fabs(area) * 0.5f >= kLevelCell * kLevelCell * 0.999f && (rgba & 0xFF) == 0xFF;
            levels_.push_back({CellKey(i, j), heightAt(x0 + kLevelCell / 2, z0 + kLevelCell / 2), full,
                               static_cast<uint32_t>(items_.size() - 1)});
        }
    if (backdrop && (coversView || outlineOk))
        backdrops_.push_back(
            {h, rgba, firstItem, static_cast<uint32_t>(items_.size()), coversView, std::move(outline), meshIndex_});
    return true;
}

bool Renderer::AddWallFace(const Vec3* world, int count, Vec3 normal, uint32_t rgba) {
    // Along the wall: x for a wall facing ±z, z for one facing ±x.
    const int along = std::fabs(normal.z) > std::fabs(normal.x) ? 0 : 2;
    auto coord = [](const Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
    float lo = 1e30f, hi = -1e30f, bottom = 1e30f, top = -1e30f;
    for (int i = 0; i < count; ++i) {
        lo = std::min(lo, coord(world[i], along)), hi = std::max(hi, coord(world[i], along));
        bottom = std::min(bottom, world[i].y), top = std::max(top, world[i].y);
    }
    const int i0 = static_cast<int>(std::floor(lo / kLevelCell)), i1 = static_cast<int>(std::ceil(hi / kLevelCell));
    const int j0 = static_cast<int>(std::floor(bottom / kLevelCell)), j1 = static_cast<int>(std::ceil(top / kLevelCell));
    if (static_cast<long>(i1 - i0) * (j1 - j0) > 4000) return false;
    std::vector<Vec3>& piece = piece_;
    std::vector<Vec3>& tmp = tmp_;
    Vec3 screen[64];
    for (int i = i0; i < i1; ++i)
        for (int j = std::max(j0, j1 - 64); j < j1; ++j) {
            const float u0 = i * kLevelCell, u1 = u0 + kLevelCell;
            piece.assign(world, world + count);
            if (!ClipAxis(piece, tmp, along, u0, u1) || !ClipAxis(piece, tmp, 1, j * kLevelCell, (j + 1) * kLevelCell) ||
                piece.size() > 64)
                continue;
            float low = 1e30f;
            for (std::size_t k = 0; k < piece.size(); ++k) {
                screen[k] = view_.ToScreen(piece[k]);
                low = std::min(low, piece[k].y);
            }
            // The farther end of the piece's lower edge, on the same grid lines as the level faces:
            // ground in front of a wall's foot sorts after it, ground behind it before.
            float depth = -1e30f;
            for (float u : {u0, u1}) {
                Vec3 p = piece[0];
                p.y = low;
                (along == 0 ? p.x : p.z) = u;
                depth = std::max(depth, view_.ToScreen(p).z);
            }
            AddPolygon(screen, static_cast<int>(piece.size()), depth, rgba);
        }
    return true;
}

void Renderer::AddParticles(const ParticleEffect& effect, const Affine& world, const CameraProjection& cam) {
    const uint64_t seed = effect.gameObject()->id();
    const float unitPixels = cam.orthographic ? cam.rect.height / (2 * std::max(cam.halfHeight, 1e-4f)) : 0;
    const float scale = world.cx.Length();
    const Color c = effect.color();
    for (int i = 0; i < kParticles; ++i) {
        Particle p;
        if (!ParticleAt(effect, i, seed, p)) continue;
        Vec3 centre = view_.ToScreen(world.Point(p.offset));
        if (centre.z < cam.nearClip) continue;
        float px = p.radius * scale * (cam.orthographic ? unitPixels : cam.rect.height / (2 * centre.z * std::max(cam.tanHalfFov, 1e-4f)));
        px = std::max(px, 1.5f);
        // Alternate particles are a touch lighter, so a burst sparkles instead of being one blot.
        float lift = (i % 3 == 0) ? 1.25f : 1.0f;
        Vec3 v[6];
        for (int k = 0; k < 6; ++k) {
            float a = kPi / 3 * static_cast<float>(k) + 0.3f * static_cast<float>(i);
            v[k] = {centre.x + std::cos(a) * px, centre.y + std::sin(a) * px, centre.z};
        }
        AddPolygon(v, 6, centre.z, Pack(c, lift, p.alpha));
    }
}

// Level pieces lying just below a full, opaque piece of the same cell, with full cover in every
// neighbouring cell as well, cannot be seen from any angle the camera looks down at: the ground
// under the yard, the yard under a floor. Not drawing them saves most of the scene's overdraw.
void Renderer::HideCoveredLevels(const CameraProjection& cam) {
    // The lowest flat face under the whole view, with nothing reaching below it, is the background:
    // one fill instead of a screen of sorted pieces (usually the ground).
    const Backdrop* back = nullptr;
    for (const Backdrop& b : backdrops_)
        if (!back || b.height < back->height) back = &b;
    if (back) {
        const float others = lowest_[0].second == back->mesh ? lowest_[1].first : lowest_[0].first;
        // Something sunk into it by less than a pixel would not show through it anyway.
        const float pixel = cam.orthographic && cam.rect.height > 0 ? 2 * cam.halfHeight / cam.rect.height : 1e-3f;
        bool lowest = others >= back->height - pixel;
        for (const Backdrop& b : backdrops_) lowest = lowest && (&b == back || b.height >= back->height);
        // Where it does not reach, the background shows: only the first camera knows that is
        // its clear colour.
        if (lowest && (back->coversView || firstCamera_)) {
            for (uint32_t i = back->firstItem; i < back->endItem; ++i) items_[i].count = 0;
            SDL_Color c = Unpack(back->rgba);
            Point2 tl = ToTarget(cam.rect.x, cam.rect.y + cam.rect.height);
            SDL_FRect all{tl.x, tl.y, cam.rect.width * sx_, cam.rect.height * sy_};
            SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(target_, c.r, c.g, c.b, 255);
            SDL_RenderFillRectF(target_, &all);
            if (!back->coversView) FillOutside(back->outline, all, clear_);
        }
    }
    if (levels_.empty()) return;
    const Vec3 forward = cam.rotation.Rotate({0, 0, 1});
    const float horizontal = std::hypot(forward.x, forward.z);
    if (std::fabs(forward.y) < 0.2f) return;
    // How far below a cover a piece may lie and still be hidden by the cover of its neighbours.
    const float maxGap = 0.9f * kLevelCell * std::fabs(forward.y) / std::max(horizontal, 1e-3f);
    constexpr float kMinGap = 1e-3f;
    auto& covers = covers_;
    for (auto& [cell, heights] : covers) heights.clear();
    if (covers.size() > 20000) covers.clear();
    for (const Level& l : levels_)
        if (l.full) covers[l.cell].push_back(l.height);
    auto coveredAt = [&](uint64_t cell, float h) {
        auto it = covers.find(cell);
        if (it == covers.end() || it->second.empty()) return false;
        for (float c : it->second)
            if (c > h + kMinGap && c <= h + maxGap) return true;
        return false;
    };
    for (const Level& l : levels_) {
        const int i = static_cast<int32_t>(l.cell >> 32), j = static_cast<int32_t>(l.cell & 0xFFFFFFFFu);
        bool hidden = true;
        for (int di = -1; di <= 1 && hidden; ++di)
            for (int dj = -1; dj <= 1 && hidden; ++dj) hidden = coveredAt(CellKey(i + di, j + dj), l.height);
        if (hidden) items_[l.item].count = 0;
        if (hidden) ++stats_.hiddenLevels;
    }
    stats_.levelPieces += static_cast<int>(levels_.size());
}

// Fills the part of `area` outside the convex `outline`: for each edge in turn, what of the rest
// lies beyond it (disjoint pieces, each convex).
void Renderer::FillOutside(const std::vector<Vec2>& outline, const SDL_FRect& area, Color colour) {
    const std::size_t n = outline.size();
    if (n < 3) return;
    float twiceArea = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Vec2 &a = outline[k], &b = outline[(k + 1) % n];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    const float orientation = twiceArea < 0 ? -1.0f : 1.0f;
    std::vector<Vec2> rest = {{area.x, area.y}, {area.x + area.w, area.y}, {area.x + area.w, area.y + area.h},
                              {area.x, area.y + area.h}};
    std::vector<Vec2> outside, inside;
    const SDL_Color c{Byte(colour.r), Byte(colour.g), Byte(colour.b), 255};
    std::vector<SDL_Vertex> v;
    for (std::size_t k = 0; k < n && rest.size() >= 3; ++k) {
        const Vec2 a = outline[k], b = outline[(k + 1) % n];
        // Positive for points inside the outline (to the left of a counter-clockwise edge).
        auto side = [&](Vec2 p) { return orientation * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
        outside.clear();
        inside.clear();
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const Vec2 p = rest[i], q = rest[(i + 1) % rest.size()];
            const float sp = side(p), sq = side(q);
            if (sp >= 0) inside.push_back(p);
            if (sp < 0) outside.push_back(p);
            if ((sp < 0) != (sq < 0)) {
                Vec2 x = p + (q - p) * (sp / (sp - sq));
                inside.push_back(x);
                outside.push_back(x);
            }
        }
        for (std::size_t i = 1; i + 1 < outside.size(); ++i)
            for (const Vec2& p : {outside[0], outside[i], outside[i + 1]}) v.push_back(SDL_Vertex{{p.x, p.y}, c, {0, 0}});
        rest.swap(inside);
    }
    if (!v.empty()) SDL_RenderGeometry(target_, nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void Renderer::FlushScene() {
    if (items_.empty()) return;
    // Back to front; equal depths keep their order (a shape's faces, a burst's particles).
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    std::size_t i = 0;
    while (i < items_.size()) {
        // One batch per run of opaque or of translucent items: blending costs, so opaque
        // geometry is copied without it.
        const bool blend = items_[i].blend;
        sorted_.clear();
        for (; i < items_.size() && items_[i].blend == blend; ++i)
            sorted_.insert(sorted_.end(), scratch_.begin() + items_[i].first,
                           scratch_.begin() + items_[i].first + items_[i].count);
        SDL_SetRenderDrawBlendMode(target_, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_RenderGeometry(target_, nullptr, sorted_.data(), static_cast<int>(sorted_.size()), nullptr, 0);
        for (std::size_t k = 0; k + 2 < sorted_.size(); k += 3) {
            const SDL_FPoint &a = sorted_[k].position, &b = sorted_[k + 1].position, &c = sorted_[k + 2].position;
            float area = std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
            (blend ? stats_.blendedPixels : stats_.opaquePixels) += static_cast<long>(area);
        }
        stats_.triangles += static_cast<int>(sorted_.size() / 3);
        ++stats_.geometryCalls;
    }
}

bool Renderer::LabelStyle(const Label& l, TextStyle& style) const {
    const Color c = l.text->color();
    if (c.a <= 0.003f || l.pixels < 3) return false;
    // Far off screen: not worth making the text (a label is at most a few dozen glyphs wide).
    float outW = screen_.x * sx_, outH = screen_.y * sy_;
    if (l.at.x < -l.pixels * 20 || l.at.x > outW + l.pixels * 20 || l.at.y < -l.pixels * 4 || l.at.y > outH + l.pixels * 4)
        return false;
    style = TextStyle{};
    style.pixelSize = std::min(static_cast<int>(std::lround(l.pixels)), kMaxTextPixels);
    style.bold = true;
    style.outline = true;
    style.lineAlign = 1;
    style.rgba = Pack({c.r, c.g, c.b, 1}, 1, 1);
    return true;
}

void Renderer::DrawLabels(std::vector<Label>& labels) {
    FinishAhead();
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.depth > b.depth; });
    TextStyle style;
    for (const Label& l : labels) {
        if (!LabelStyle(l, style)) continue;
        const TextRun* run = texts_->Get(l.text->text(), style);
        if (!run) continue;
        const Color c = l.text->color();
        SDL_SetTextureColorMod(run->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(run->texture, Byte(c.a));
        SDL_FRect dst{l.at.x - run->width * 0.5f, l.at.y - run->height * 0.5f, static_cast<float>(run->width),
                      static_cast<float>(run->height)};
        SDL_RenderCopyF(target_, run->texture, nullptr, &dst);
        ++stats_.texts;
    }
}

// ---------------------------------------------------------------------------------------------
// Interface

void Renderer::DrawWidgets(const Transform* t, float alpha, float shade) {
    const GameObject* o = t->gameObject();
    if (!o->activeSelf() || o->destroyed()) return;
    if (o == pressed_) shade *= kPressedShade;
    if (const auto* g = o->GetComponent<CanvasGroup>()) alpha *= g->alpha();
    if (alpha <= 0.002f) return;

    const Mask* mask = o->GetComponent<Mask>();
    const auto* image = o->GetComponent<Image>();
    if (image && image->enabled() && (!mask || mask->showMaskGraphic())) DrawImage(*image, alpha, shade);
    if (const auto* text = o->GetComponent<Text>(); text && text->enabled()) DrawText(*text, alpha, shade);

    bool clipped = false;
    if (mask) {
        if (const auto* rt = o->GetComponent<RectTransform>()) {
            Rect r = rt->ScreenRect(screen_);
            Point2 tl = ToTarget(r.x, r.yMax());
            SDL_Rect clip{static_cast<int>(std::floor(tl.x)), static_cast<int>(std::floor(tl.y)),
                          static_cast<int>(std::ceil(r.width * sx_)), static_cast<int>(std::ceil(r.height * sy_))};
            if (!clips_.empty()) {
                SDL_Rect inner;
                if (!SDL_IntersectRect(&clips_.back(), &clip, &inner)) inner = {clip.x, clip.y, 0, 0};
                clip = inner;
            }
            if (clip.w <= 0 || clip.h <= 0) return;  // nothing below can show
            clips_.push_back(clip);
            SDL_RenderSetClipRect(target_, &clips_.back());
            clipped = true;
        }
    }
    for (const Transform* child : t->children()) DrawWidgets(child, alpha, shade);
    if (clipped) {
        clips_.pop_back();
        SDL_RenderSetClipRect(target_, clips_.empty() ? nullptr : &clips_.back());
    }
}

SDL_Rect Renderer::Visible() const {
    SDL_Rect all{0, 0, outW_, outH_}, visible{0, 0, 0, 0};
    if (clips_.empty()) return all;
    SDL_IntersectRect(&clips_.back(), &all, &visible);
    return visible;
}

void Renderer::DrawImage(const Image& img, float alpha, float shade) {
    const RectTransform* rt = img.rectTransform();
    if (!rt) return;
    Color col = img.color();
    col = {col.r * shade, col.g * shade, col.b * shade, col.a};
    const float a = col.a * alpha;
    if (a <= 0.002f) return;
    RectTransform::Corners c = rt->ScreenCorners(screen_);
    for (Vec2& p : c) {
        Point2 q = ToTarget(p.x, p.y);
        p = {q.x, q.y};
    }
    // c: bottom left, top left, top right, bottom right, now in output pixels (y down).
    float w = (c[3] - c[0]).Length(), h = (c[1] - c[0]).Length();
    if (w < 0.5f || h < 0.5f) return;

    // Sliced borders keep their drawn size in reference units, scaled like the layout.
    const float layoutHeight = rt->rect().height;
    const float border = layoutHeight > 1e-3f ? h / layoutHeight : 1.0f;
    const Sprite* sprite = img.sprite();
    if (sprite && img.preserveAspect()) {
        // By path, checked against the sprite itself: a reloaded pack makes new sprites.
        auto found = aspects_.find(sprite->path);
        if (found == aspects_.end() || found->second.first != sprite) {
            DrawingInfo info;
            std::string error;
            float aspect = SpriteRasterizer::Describe(*sprite, info, error) && info.height > 0 ? info.width / info.height : 1;
            found = aspects_.insert_or_assign(sprite->path, std::pair{sprite, aspect}).first;
        }
        const float want = found->second.second;
        float s = 1, t = 1;  // share of the rectangle kept on each axis
        if (w / h > want) s = want * h / w;
        else t = w / (want * h);
        RectTransform::Corners shrunk;
        const float s0 = (1 - s) / 2, t0 = (1 - t) / 2;
        shrunk[0] = OnQuad(c, s0, t0);
        shrunk[1] = OnQuad(c, s0, t0 + t);
        shrunk[2] = OnQuad(c, s0 + s, t0 + t);
        shrunk[3] = OnQuad(c, s0 + s, t0);
        c = shrunk;
        w *= s;
        h *= t;
    }

    std::vector<Vec2> poly;
    bool fan = false;
    if (!FillPolygon(img, poly, fan)) return;
    const bool axisAligned = std::fabs(c[0].x - c[1].x) < 0.01f && std::fabs(c[0].y - c[3].y) < 0.01f &&
                             c[3].x > c[0].x && c[1].y < c[0].y;
    const SDL_Color tint{Byte(col.r), Byte(col.g), Byte(col.b), Byte(a)};

    // What is out of view is neither made nor drawn: of a tall sprite copied at its own size only
    // the rows in view are made. (Scaled or turned, a sprite is made whole.)
    const SDL_Rect view = Visible();
    const int texW = static_cast<int>(std::lround(w)), texH = static_cast<int>(std::lround(h));
    const float s0 = poly[0].x, s1 = poly[2].x, t0 = poly[0].y, t1 = poly[2].y;
    const SDL_FRect dst{c[0].x + w * s0, c[1].y + h * (1 - t1), w * (s1 - s0), h * (t1 - t0)};
    auto srcOf = [&](int tw, int th) {
        return SDL_Rect{static_cast<int>(std::lround(tw * s0)), static_cast<int>(std::lround(th * (1 - t1))),
                        std::max(1, static_cast<int>(std::lround(tw * (s1 - s0)))),
                        std::max(1, static_cast<int>(std::lround(th * (t1 - t0))))};
    };
    // The copy's rectangle as the SDL renderer rounds it.
    const SDL_Rect at{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
    SpriteRows rows = SpriteRows::All();
    if (sprite && axisAligned && !fan) {
        const SDL_Rect wanted = srcOf(texW, texH);
        SDL_Rect shown;
        if (!SDL_IntersectRect(&at, &view, &shown)) return;
        if (at.w == wanted.w && at.h == wanted.h) rows = {wanted.y + shown.y - at.y, wanted.y + shown.y + shown.h - at.y};
    } else if (sprite) {
        float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
        for (const Vec2& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        if (x1 < view.x || y1 < view.y || x0 > view.x + view.w || y0 > view.y + view.h) return;
    }

    if (collecting_) {
        if (sprite) wanted_.push_back({sprite, texW, texH, border, rows});
        return;
    }
    const SpriteTexture* tex = nullptr;
    if (sprite) {
        tex = sprites_->Get(*sprite, texW, texH, border, rows);
        if (!tex) return;  // a broken drawing was reported once
    }
    ++stats_.images;

    if (axisAligned && !fan) {
        // The filled part is a rectangle: a plain copy or fill.
        if (!tex) {
            SDL_SetRenderDrawBlendMode(target_, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(target_, tint.r, tint.g, tint.b, tint.a);
            SDL_RenderFillRectF(target_, &dst);
            return;
        }
        const SDL_Rect src = srcOf(tex->width, tex->height);
        auto prepare = [&](const SpriteTexture::Band& b) {
            SDL_SetTextureColorMod(b.texture, tint.r, tint.g, tint.b);
            SDL_SetTextureAlphaMod(b.texture, tint.a);
            SDL_SetTextureBlendMode(b.texture, b.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        };
        if (const SpriteTexture::Band* whole = tex->whole()) {
            prepare(*whole);
            SDL_RenderCopyF(target_, whole->texture, &src, &dst);
            return;
        }
        // Bands of a sprite copied at its own size: each its part of the source, one to one.
        for (const SpriteTexture::Band& b : tex->bands) {
            const int first = std::max(src.y, b.firstRow), end = std::min(src.y + src.h, b.endRow);
            if (first >= end) continue;
            prepare(b);
            const SDL_Rect part{src.x, first - b.firstRow, src.w, end - first};
            const SDL_Rect to{at.x, at.y + first - src.y, src.w, end - first};
            SDL_RenderCopy(target_, b.texture, &part, &to);
        }
        return;
    }

    // Rotated, or a radial fill: triangles over the widget's corners.
    std::vector<SDL_Vertex> v;
    auto vertex = [&](Vec2 st) {
        Vec2 p = OnQuad(c, st.x, st.y);
        return SDL_Vertex{{p.x, p.y}, tint, {st.x, 1 - st.y}};
    };
    const std::size_t n = poly.size();
    for (std::size_t i = 1; i + 1 < n; ++i) {
        v.push_back(vertex(poly[0]));
        v.push_back(vertex(poly[i]));
        v.push_back(vertex(poly[i + 1]));
    }
    SDL_Texture* whole = tex && tex->whole() ? tex->whole()->texture : nullptr;
    if (whole) {
        SDL_SetTextureColorMod(whole, 255, 255, 255);
        SDL_SetTextureAlphaMod(whole, 255);
        SDL_SetTextureBlendMode(whole, SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetRenderDrawBlendMode(target_, tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(target_, whole, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

void Renderer::DrawText(const Text& text, float alpha, float shade) {
    const RectTransform* rt = text.rectTransform();
    if (!rt || text.text().empty()) return;
    Color col = text.color();
    col = {col.r * shade, col.g * shade, col.b * shade, col.a};
    const float a = col.a * alpha;
    if (a <= 0.002f) return;
    const Letterbox box = Letterbox::For(screen_);
    const CanvasMapping m = rt->ToCanvas();
    const float widgetScale = m.v.Length();
    const Rect r = rt->ScreenRect(screen_);
    TextStyle style;
    style.pixelSize = std::min(static_cast<int>(std::lround(text.fontSize() * widgetScale * box.scale * sy_)), kMaxTextPixels);
    if (style.pixelSize < 3) return;
    style.bold = text.bold();
    style.lineAlign = static_cast<int>(text.alignment()) % 3;
    style.maxWidth = static_cast<int>(std::floor(r.width * sx_));
    style.maxHeight = static_cast<int>(std::floor(r.height * sy_));
    if (style.maxWidth <= 0) style.maxWidth = 0;
    if (style.maxHeight <= 0) style.maxHeight = 0;
    if (collecting_) {
        texts_->Ahead(text.text(), style);
        return;
    }
    const TextRun* run = texts_->Get(text.text(), style);
    if (!run) return;

    const Point2 tl = ToTarget(r.x, r.yMax());
    const float bw = r.width * sx_, bh = r.height * sy_;
    const int align = static_cast<int>(text.alignment());
    const int column = align % 3, row = align / 3;  // 0 left / upper, 1 centre / middle, 2 right / lower
    float x = tl.x + (column == 0 ? 0 : column == 1 ? (bw - run->width) * 0.5f : bw - run->width);
    float y = tl.y + (row == 0 ? 0 : row == 1 ? (bh - run->height) * 0.5f : bh - run->height);
    SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(run->width), static_cast<float>(run->height)};
    SDL_SetTextureColorMod(run->texture, Byte(col.r), Byte(col.g), Byte(col.b));
    SDL_SetTextureAlphaMod(run->texture, Byte(a));
    SDL_RenderCopyF(target_, run->texture, nullptr, &dst);
    ++stats_.texts;
}

}  // namespace engine::render
