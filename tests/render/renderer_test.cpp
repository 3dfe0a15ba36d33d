#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/render/MeshGeometry.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "support/Scenario.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr Color kRed{0.9f, 0.1f, 0.1f, 1}, kBlue{0.1f, 0.2f, 0.9f, 1};

bool Reddish(Rgba8 p) { return p.r > 120 && p.g < 60 && p.b < 60; }
bool Bluish(Rgba8 p) { return p.b > 120 && p.r < 60; }
bool Black(Rgba8 p) { return p.r < 8 && p.g < 8 && p.b < 8; }
bool White(Rgba8 p) { return p.r > 245 && p.g > 245 && p.b > 245; }

// Two frames of one size side by side: the pixels that differ, and those of `a` with red ink.
struct Compared {
    int differing = 0, inked = 0;
};
Compared Compare(const OffscreenTarget& a, const OffscreenTarget& b) {
    Compared c;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            c.differing += !(a.Pixel(x, y) == b.Pixel(x, y));
            c.inked += a.Pixel(x, y).r > 128;
        }
    return c;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
        Log::Clear();
        Resources::Clear();
        Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
    void TearDown() override { Resources::Clear(); }

    // An orthographic camera at z = -10 looking along +z with a black background: with a
    // 200 × 200 screen and size 5, one world unit is 20 pixels and the origin is the centre.
    static Camera* NewCamera(Vec2 screen = {200, 200}) {
        Input::SetScreenSize(screen);
        GameObject* o = Scene::Current().CreateObject("Camera");
        o->transform()->SetLocalPosition({0, 0, -10});
        auto* c = o->AddComponent<Camera>();
        c->SetOrthographicSize(5);
        c->SetClearColor({0, 0, 0, 1});
        return c;
    }
    static GameObject* NewMesh(const char* name, MeshShape shape, Vec3 at, Vec3 size, Color colour) {
        GameObject* o = Scene::Current().CreateObject(name);
        o->transform()->SetLocalPosition(at);
        auto* m = o->AddComponent<MeshRenderer>();
        m->SetShape(shape);
        m->SetSize(size);
        m->SetColor(colour);
        return o;
    }
    static GameObject* NewCanvas() {
        GameObject* o = Scene::Current().CreateObject("Canvas");
        o->AddComponent<Canvas>();
        return o;
    }
    static GameObject* NewWidget(const char* name, GameObject* parent, Vec2 pos, Vec2 size) {
        GameObject* o = Scene::Current().CreateObject(name, parent->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return o;
    }
    static Image* NewImage(const char* name, GameObject* parent, Vec2 pos, Vec2 size, Color colour = Color::White()) {
        auto* img = NewWidget(name, parent, pos, size)->AddComponent<Image>();
        img->SetColor(colour);
        return img;
    }
    // Draws the current scene into a fresh target of the screen's size.
    static std::unique_ptr<OffscreenTarget> Frame() {
        Vec2 s = Input::screenSize();
        auto t = std::make_unique<OffscreenTarget>(static_cast<int>(s.x), static_cast<int>(s.y));
        EXPECT_TRUE(t->ok()) << t->error();
        t->Draw();
        return t;
    }
    // Inked pixels' bounds (rows and columns whose pixels pass `ink`), or an empty box.
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        int width() const { return x1 >= x0 ? x1 - x0 + 1 : 0; }
        int height() const { return y1 >= y0 ? y1 - y0 + 1 : 0; }
    };
    static Box InkBox(const OffscreenTarget& t, const std::function<bool(Rgba8)>& ink) {
        Box b;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                if (ink(t.Pixel(x, y))) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
                }
        return b;
    }
};

// Every shape's faces point outward, so back-face culling keeps the near side.
TEST_F(RendererTest, ShapeFacesPointOutward) {
    for (MeshShape shape : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Cone, MeshShape::Sphere, MeshShape::Quad}) {
        const ShapeGeometry& g = GeometryOf(shape);
        ASSERT_FALSE(g.faces.empty());
        for (const auto& f : g.faces) {
            Vec3 v0 = g.vertices[f.first], v1 = g.vertices[f.first + 1], v2 = g.vertices[f.first + 2];
            Vec3 centre{};
            for (int i = 0; i < f.count; ++i) centre += g.vertices[f.first + i];
            centre = centre / static_cast<float>(f.count);
            Vec3 n = Cross(v1 - v0, v2 - v0);
            if (shape == MeshShape::Quad) {
                EXPECT_LT(n.z, 0) << "a quad faces -z";
            } else {
                EXPECT_GT(Dot(n, centre), 0) << EnumName(shape);
            }
        }
    }
}

// A red box in front of a larger blue one: the red one covers the middle whichever was made
// first, the blue one shows around it, and the background stays clear.
TEST_F(RendererTest, NearerBoxCoversFartherOne) {
    for (bool redFirst : {true, false}) {
        ResetWorld();
        NewCamera();
        auto red = [] { NewMesh("Red", MeshShape::Box, {0, 0, 0}, {2, 2, 2}, kRed); };
        auto blue = [] { NewMesh("Blue", MeshShape::Box, {1.5f, 0, 3}, {4, 4, 4}, kBlue); };
        if (redFirst) red(), blue();
        else blue(), red();
        auto t = Frame();
        EXPECT_TRUE(Reddish(t->Pixel(100, 100))) << "red first " << redFirst;
        EXPECT_TRUE(Reddish(t->Pixel(85, 110)));
        EXPECT_TRUE(Bluish(t->Pixel(150, 100))) << "blue beside the red box";
        EXPECT_TRUE(Bluish(t->Pixel(125, 60)));
        EXPECT_TRUE(Black(t->Pixel(20, 20)));
        EXPECT_TRUE(Black(t->Pixel(60, 100))) << "left of both boxes";
    }
}

// A camera looking down at 45°: the top of a box is lit more than its sides, the sides differ,
// and a box standing on a big ground slab is drawn over it.
TEST_F(RendererTest, FacesAreShadedByOrientationAndSortedOverTheGround) {
    Camera* cam = NewCamera({400, 400});
    cam->transform()->SetLocalPosition({-10, 14.14f, -10});
    cam->transform()->SetLocalEulerAngles({45, 45, 0});
    NewMesh("Ground", MeshShape::Box, {0, -0.25f, 0}, {16, 0.5f, 16}, {0.4f, 0.7f, 0.3f, 1});
    NewMesh("Crate", MeshShape::Box, {0, 1, 0}, {2, 2, 2}, {0.8f, 0.6f, 0.3f, 1});
    auto t = Frame();
    Vec3 top = cam->WorldToScreenPoint({0, 2, 0});
    Vec3 left = cam->WorldToScreenPoint({-0.5f, 1, -1});   // the -z face
    Vec3 right = cam->WorldToScreenPoint({-1, 1, -0.5f});  // the -x face
    auto at = [&](Vec3 s) { return t->Pixel(static_cast<int>(s.x), 400 - static_cast<int>(s.y)); };
    Rgba8 pt = at(top), pl = at(left), pr = at(right);
    auto crate = [](Rgba8 p) { return p.r > p.g && p.g > p.b && p.r > 60; };
    EXPECT_TRUE(crate(pt) && crate(pl) && crate(pr)) << "the crate is in front of the ground";
    EXPECT_GT(pt.r, pl.r);
    EXPECT_GT(pt.r, pr.r);
    EXPECT_NE(pl.r, pr.r);
}

// Thin things lying on bigger surfaces (a belt on a floor, a rail on the ground) always show
// above them, however their pieces line up; the ground hidden under a slab is not drawn at all.
TEST_F(RendererTest, ThingsLyingOnSurfacesSortAboveThem) {
    Camera* cam = NewCamera({400, 400});
    cam->transform()->SetLocalPosition({-10, 14.14f, -10});
    cam->transform()->SetLocalEulerAngles({45, 45, 0});
    const Color ground{0.3f, 0.7f, 0.3f, 1}, slab{0.8f, 0.8f, 0.7f, 1}, belt{0.2f, 0.2f, 0.25f, 1};
    NewMesh("Ground", MeshShape::Box, {0.3f, -0.1f, 0.2f}, {30, 0.2f, 30}, ground);
    NewMesh("Slab", MeshShape::Box, {0.45f, 0.1f, -0.3f}, {6.3f, 0.2f, 7.7f}, slab);
    NewMesh("Belt", MeshShape::Box, {0.1f, 0.21f, 0.15f}, {1.3f, 0.02f, 5.9f}, belt);
    NewMesh("Rail", MeshShape::Quad, {-4.6f, 0.01f, 0}, {0.5f, 9, 1}, belt)->transform()->SetLocalEulerAngles({90, 0, 0});
    OffscreenTarget target(400, 400);
    target.Draw();
    auto colourAt = [&](Vec3 world) {
        Vec3 s = cam->WorldToScreenPoint(world);
        return target.Pixel(static_cast<int>(s.x), 400 - static_cast<int>(s.y));
    };
    auto dark = [](Rgba8 p) { return p.r < 70 && p.g < 70; };
    for (float z = -2.6f; z <= 2.9f; z += 0.35f) {
        EXPECT_TRUE(dark(colourAt({0.1f, 0.22f, z}))) << "the belt at z " << z;
        EXPECT_TRUE(dark(colourAt({-4.6f, 0.01f, z}))) << "the rail at z " << z;
    }
    Rgba8 onSlab = colourAt({2.5f, 0.2f, -2.5f}), onGround = colourAt({6.0f, 0, -6.0f});
    EXPECT_GT(onSlab.b, 120) << "the slab";
    EXPECT_LT(onGround.b, 100) << "the ground";
    EXPECT_GT(target.renderer().stats().hiddenLevels, 10) << "the ground under the slab is skipped";
}

// The ground, drawn as the background where it lies, leaves the sky clear around it, and what
// stands on it or sinks into it by more than a pixel is still drawn right.
TEST_F(RendererTest, GroundAsBackgroundKeepsTheSkyAndWhatStandsOnIt) {
    for (bool sunk : {false, true}) {
        ResetWorld();
        Camera* cam = NewCamera({400, 400});
        cam->transform()->SetLocalPosition({-10, 14.14f, -10});
        cam->transform()->SetLocalEulerAngles({45, 45, 0});
        NewMesh("Ground", MeshShape::Box, {0, -0.1f, 0}, {6, 0.2f, 6}, {0.3f, 0.7f, 0.3f, 1});
        // Sunk half a unit into the ground: its buried part must stay hidden.
        NewMesh("Crate", MeshShape::Box, {1, sunk ? 0.5f : 1.0f, 1}, {1, 2, 1}, {0.9f, 0.1f, 0.1f, 1});
        auto t = Frame();
        auto at = [&](Vec3 world) {
            Vec3 s = cam->WorldToScreenPoint(world);
            return t->Pixel(static_cast<int>(s.x), 400 - static_cast<int>(s.y));
        };
        EXPECT_TRUE(Black(at({6, 0, -6}))) << "sky beside the ground";
        EXPECT_TRUE(Black(t->Pixel(5, 5))) << "sky in the corner";
        Rgba8 g = at({-2, 0, -2});
        EXPECT_TRUE(g.g > 100 && g.r < 100) << "the ground";
        EXPECT_TRUE(Reddish(at({1, sunk ? 1.4f : 1.9f, 1}))) << "the crate's top, sunk " << sunk;
        // Just in front of the crate's foot: ground, whether or not the crate is sunk.
        Rgba8 front = at({1, 0, 0.3f});
        EXPECT_TRUE(front.g > 100 && front.r < 100) << "ground in front of the crate, sunk " << sunk;
    }
}

// Interface text is as tall as its font size says, scaled with the letterbox.
TEST_F(RendererTest, TextHasItsSizeAtEveryScreenSize) {
    for (float screenScale : {0.5f, 1.0f}) {
        ResetWorld();
        Input::SetScreenSize({1080 * screenScale, 1920 * screenScale});
        GameObject* canvas = NewCanvas();
        auto* text = NewWidget("Label", canvas, {0, 0}, {1000, 300})->AddComponent<Text>();
        text->SetText("HHHH");
        text->SetFontSize(100);
        auto t = Frame();
        Box ink = InkBox(*t, [](Rgba8 p) { return p.r > 128; });
        // DejaVu Sans capitals are 0.73 of the font size.
        const float cap = 73 * screenScale;
        EXPECT_NEAR(ink.height(), cap, 4 * screenScale) << "scale " << screenScale;
        EXPECT_GT(ink.width(), 2 * cap);
        // Centred in its rectangle, which is centred on the screen.
        EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 540 * screenScale, 3);
        EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 960 * screenScale, 3);
    }
}

// The lines of a multi-line text line up as the text is aligned.
TEST_F(RendererTest, LinesFollowTheTextsAlignment) {
    for (TextAnchor align : {TextAnchor::MiddleLeft, TextAnchor::MiddleCenter, TextAnchor::MiddleRight}) {
        ResetWorld();
        Input::SetScreenSize({540, 960});
        auto* text = NewWidget("Label", NewCanvas(), {0, 0}, {1000, 400})->AddComponent<Text>();
        text->SetText("WWWWWWWW\nI");
        text->SetFontSize(80);
        text->SetAlignment(align);
        auto t = Frame();
        Box all = InkBox(*t, [](Rgba8 p) { return p.r > 128; });
        // The second line's one letter, in the lower half of the ink.
        Box second;
        for (int y = (all.y0 + all.y1) / 2 + 4; y <= all.y1; ++y)
            for (int x = 0; x < t->width(); ++x)
                if (t->Pixel(x, y).r > 128) second.x0 = std::min(second.x0, x), second.x1 = std::max(second.x1, x);
        ASSERT_GE(second.x1, 0) << EnumName(align);
        const double mid = (second.x0 + second.x1) / 2.0;
        if (align == TextAnchor::MiddleLeft) {
            EXPECT_LT(mid, all.x0 + 20);
        } else if (align == TextAnchor::MiddleCenter) {
            EXPECT_NEAR(mid, (all.x0 + all.x1) / 2.0, 4);
        } else {
            EXPECT_GT(mid, all.x1 - 20);
        }
    }
}

// A text too wide for its rectangle shrinks to fit instead of spilling out.
TEST_F(RendererTest, TextNeverSpillsOutOfItsRectangle) {
    Input::SetScreenSize({540, 960});
    GameObject* canvas = NewCanvas();
    auto* text = NewWidget("Label", canvas, {0, 0}, {300, 80})->AddComponent<Text>();
    text->SetText("A label far too long for its box");
    text->SetFontSize(60);
    auto t = Frame();
    Box ink = InkBox(*t, [](Rgba8 p) { return p.r > 100; });
    EXPECT_GT(ink.width(), 50);
    EXPECT_LE(ink.width(), 150 + 1);  // 300 units at half scale
    EXPECT_GE(ink.x0, 270 - 75 - 1);
}

// A frame's new text sizes are drawn by one face set to each size in turn, a size asked for again
// later by a face of its own: the letters come out the same either way.
TEST_F(RendererTest, TextIsTheSameWhicheverFaceDrawsIt) {
    Input::SetScreenSize({540, 960});
    GameObject* canvas = NewCanvas();
    const struct {
        const char* text;
        float size;
        bool bold;
    } texts[] = {{"Forge 123", 60, false}, {"Level 20", 36, true}, {"9,876,543", 44, false}, {"Max", 36, false}};
    std::vector<Text*> widgets;
    for (const auto& t : texts) {
        auto* text = NewWidget(t.text, canvas, {0, 300.0f - 200.0f * static_cast<float>(widgets.size())}, {1000, 150})
                         ->AddComponent<Text>();
        text->SetText(t.text);
        text->SetFontSize(t.size);
        text->SetBold(t.bold);
        widgets.push_back(text);
    }
    auto shared = Frame();  // every size new: one face per weight draws them all

    // Another renderer sees every size once before, with other words: now each gets a face of its own.
    OffscreenTarget own(540, 960);
    ASSERT_TRUE(own.ok());
    for (Text* w : widgets) w->SetText(w->text() + "!");
    own.Draw();
    for (std::size_t i = 0; i < widgets.size(); ++i) widgets[i]->SetText(texts[i].text);
    own.Draw();

    const Compared c = Compare(*shared, own);
    EXPECT_GT(c.inked, 2000);
    EXPECT_EQ(c.differing, 0);
}

// Fill amounts cut images: horizontal from either side, vertical, and radial from the bottom
// clockwise (a quarter is the lower-left quadrant).
TEST_F(RendererTest, FillAmountCutsTheImage) {
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        bool clockwise;
        std::vector<std::pair<Vec2, bool>> probes;  // unit square point (y up) → filled
    };
    const std::vector<Case> cases = {
        {Image::FillMethod::Horizontal, Image::kOriginLeft, 0.5f, true, {{{0.25f, 0.5f}, true}, {{0.75f, 0.5f}, false}}},
        {Image::FillMethod::Horizontal, Image::kOriginRight, 0.5f, true, {{{0.25f, 0.5f}, false}, {{0.75f, 0.5f}, true}}},
        {Image::FillMethod::Vertical, Image::kOriginBottom, 0.3f, true, {{{0.5f, 0.1f}, true}, {{0.5f, 0.5f}, false}}},
        {Image::FillMethod::Radial360, 0, 0.25f, true,
         {{{0.2f, 0.2f}, true}, {{0.8f, 0.2f}, false}, {{0.2f, 0.8f}, false}, {{0.8f, 0.8f}, false}}},
        {Image::FillMethod::Radial360, 0, 0.25f, false, {{{0.8f, 0.2f}, true}, {{0.2f, 0.2f}, false}}},
        {Image::FillMethod::Radial360, 2, 0.6f, true,
         {{{0.8f, 0.8f}, true}, {{0.8f, 0.2f}, true}, {{0.3f, 0.1f}, true}, {{0.2f, 0.8f}, false}}},
        {Image::FillMethod::Horizontal, Image::kOriginLeft, 0.0f, true, {{{0.1f, 0.5f}, false}}},
        {Image::FillMethod::None, 0, 0.1f, true, {{{0.9f, 0.5f}, true}}},
    };
    for (const Case& c : cases) {
        ResetWorld();
        Input::SetScreenSize({540, 960});
        GameObject* canvas = NewCanvas();
        Image* img = NewImage("Bar", canvas, {0, 0}, {400, 400});
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillClockwise(c.clockwise);
        img->SetFillAmount(c.amount);
        auto t = Frame();
        // 400 units at half scale: 200 pixels centred on (270, 480).
        for (auto [p, filled] : c.probes) {
            Rgba8 px = t->Pixel(170 + static_cast<int>(p.x * 200), 580 - static_cast<int>(p.y * 200));
            EXPECT_EQ(White(px), filled) << EnumName(c.method) << " origin " << c.origin << " amount " << c.amount
                                         << " at " << p.x << "," << p.y;
        }
    }
}

// Later siblings draw over earlier ones; a canvas group fades everything below it; a mask clips
// its children to its rectangle; inactive objects draw nothing.
TEST_F(RendererTest, SiblingOrderGroupsAndMasks) {
    Input::SetScreenSize({540, 960});
    GameObject* canvas = NewCanvas();
    NewImage("Under", canvas, {-200, 400}, {300, 300}, {1, 0, 0, 1});
    NewImage("Over", canvas, {-100, 400}, {300, 300}, {0, 1, 0, 1});
    Image* faded = NewImage("Faded", canvas, {250, 400}, {200, 200});
    faded->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    GameObject* frame = NewWidget("Frame", canvas, {0, -300}, {200, 200});
    frame->AddComponent<Mask>()->SetShowMaskGraphic(false);
    frame->AddComponent<Image>();
    NewImage("Spill", frame, {0, 0}, {600, 100}, {0, 0, 1, 1});
    Image* hidden = NewImage("Hidden", canvas, {0, -700}, {200, 200});
    hidden->gameObject()->SetActive(false);
    auto t = Frame();

    // Reference point (x, y) → pixel (270 + x/2, 480 - y/2).
    auto at = [&](float x, float y) { return t->Pixel(static_cast<int>(270 + x / 2), static_cast<int>(480 - y / 2)); };
    Rgba8 overlap = at(-150, 400), under = at(-320, 400);
    EXPECT_TRUE(overlap.g > 200 && overlap.r < 30) << "the later sibling is on top";
    EXPECT_TRUE(under.r > 200 && under.g < 30);
    Rgba8 half = at(250, 400);
    EXPECT_NEAR(half.r, 143, 4) << "white at half alpha over the background";
    Rgba8 inside = at(0, -300), outside = at(200, -300), frameOnly = at(0, -220);
    EXPECT_TRUE(inside.b > 200 && inside.r < 30);
    EXPECT_TRUE(Black(outside) || outside.b < 60) << "clipped by the mask";
    EXPECT_FALSE(White(frameOnly)) << "the mask's own image is not shown";
    EXPECT_FALSE(White(at(0, -700)));
}

// A button held down under the pointer is drawn darker until it is released.
TEST_F(RendererTest, AHeldButtonIsDrawnDarker) {
    Input::SetScreenSize({540, 960});
    Image* img = NewImage("Button", NewCanvas(), {0, 0}, {400, 200});
    img->gameObject()->AddComponent<Button>();
    Input::QueuePointer(Input::PointerAction::Down, {270, 480});
    test::StepFrames(1);
    EXPECT_NEAR(Frame()->Pixel(270, 480).r, 204, 2);
    Input::QueuePointer(Input::PointerAction::Up, {270, 480});
    test::StepFrames(1);
    EXPECT_TRUE(White(Frame()->Pixel(270, 480)));

    // A drag that began beside it and passes over it does not press it.
    Input::QueuePointer(Input::PointerAction::Down, {20, 20});
    test::StepFrames(1);
    Frame();
    Input::QueuePointer(Input::PointerAction::Move, {270, 480});
    test::StepFrames(1);
    EXPECT_TRUE(White(Frame()->Pixel(270, 480)));
}

// Of a tall panel sliding into view only the rows in view are made, and in every frame it looks as
// it does drawn afresh; a panel wholly out of view is not made at all.
TEST_F(RendererTest, ATallPanelIsMadeWhereItShowsAndLooksTheSameAsItSlidesIn) {
    Input::SetScreenSize({540, 960});
    GameObject* canvas = NewCanvas();
    Image* panel = NewImage("Panel", canvas, {0, -1660}, {1000, 1800});  // 500 × 900 pixels, 100 in view
    panel->SetSpritePath("Atlas/ui/panel_wood");
    ASSERT_NE(panel->sprite(), nullptr);
    Image* below = NewImage("Below", canvas, {0, -3000}, {1000, 1200});
    below->SetSpritePath("Atlas/ui/cell");
    OffscreenTarget sliding(540, 960);
    ASSERT_TRUE(sliding.ok());
    for (float y = -1660; y <= 0; y += 166) {
        panel->rectTransform()->SetAnchoredPosition({0, y});
        sliding.Draw();
        EXPECT_EQ(sliding.renderer().sprites().cachedTextures(), 1u) << "the cell below the screen is not made";
        auto fresh = Frame();
        EXPECT_EQ(Compare(sliding, *fresh).differing, 0) << "panel at " << y;
    }
    // Now in the middle: its wood face shows inside the frame.
    EXPECT_FALSE(Black(sliding.Pixel(270, 480)));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// A screenshot's first frame makes its sprites on worker threads while the scene is drawn: a broken
// drawing among them is reported once, by name, and the sound ones beside it still draw.
TEST_F(RendererTest, AFirstFrameMadeAheadReportsABrokenSpriteOnceAndDrawsTheRest) {
    Resources::AddAtlas("test", {{"good", {{"size", {10, 10}}, {"shapes", {{{"rect", {0, 0, 10, 10}}, {"fill", "#ffffff"}}}}}},
                                 {"bad", {{"size", {10, 10}}, {"shapes", {{{"rect", {0, 0, 10, 10}}}}}}}});
    Input::SetScreenSize({540, 960});
    GameObject* canvas = NewCanvas();
    Image* good = NewImage("Good", canvas, {-200, 0}, {200, 200});
    good->SetSpritePath("Atlas/test/good");
    Image* bad = NewImage("Bad", canvas, {200, 0}, {200, 200});
    bad->SetSpritePath("Atlas/test/bad");
    OffscreenTarget target(540, 960);
    ASSERT_TRUE(target.ok());
    target.Draw();
    target.Draw();
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Atlas/test/bad"));
    EXPECT_TRUE(White(target.Pixel(170, 480))) << "the good sprite is drawn";
    EXPECT_FALSE(White(target.Pixel(370, 480)));
}

// Every sprite of every shipped pack draws through the cache without an error, leaving ink in
// its rectangle, plain, sliced-stretched and with preserved aspect.
TEST_F(RendererTest, EveryAtlasSpriteRenders) {
    const std::filesystem::path dir = std::filesystem::path(FORGEWORKS_SOURCE_ASSETS) / "Atlas";
    Input::SetScreenSize({540, 960});
    OffscreenTarget target(540, 960);
    ASSERT_TRUE(target.ok()) << target.error();
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const auto file = nlohmann::json::parse(in);
        const std::string pack = entry.path().stem().string();
        for (const auto& [name, drawing] : file["sprites"].items()) {
            Scene::ResetCurrent();
            GameObject* canvas = NewCanvas();
            Image* plain = NewImage("Plain", canvas, {-250, 0}, {300, 300});
            plain->SetSpritePath("Atlas/" + pack + "/" + name);
            ASSERT_NE(plain->sprite(), nullptr) << pack << "/" << name;
            Image* wide = NewImage("Wide", canvas, {250, 0}, {400, 120});
            wide->SetSprite(plain->sprite());
            Image* kept = NewImage("Kept", canvas, {0, 500}, {500, 200});
            kept->SetSprite(plain->sprite());
            kept->SetPreserveAspect(true);
            target.Draw();
            EXPECT_EQ(Log::Count(LogLevel::Error), 0u) << pack << "/" << name;
            auto inkIn = [&](int x0, int y0, int x1, int y1) {
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        Rgba8 p = target.Pixel(x, y);
                        if (p.r != 31 || p.g != 33 || p.b != 46) return true;  // anything but the background
                    }
                return false;
            };
            EXPECT_TRUE(inkIn(70, 405, 220, 555)) << pack << "/" << name;
            EXPECT_TRUE(inkIn(295, 450, 495, 510)) << pack << "/" << name;
            EXPECT_TRUE(inkIn(145, 180, 395, 280)) << pack << "/" << name;
            ++count;
        }
    }
    EXPECT_GT(count, 60);
}

// Known animator states move what is drawn: a floor popping in starts invisible and ends at
// full size; particle bursts draw while they play and stop afterwards; a 3D label is drawn at
// its object.
TEST_F(RendererTest, AnimatorStatesParticlesAndLabelsDraw) {
    NewCamera();
    GameObject* floor = NewMesh("Floor", MeshShape::Box, {-2, 0, 0}, {2, 2, 2}, kRed);
    floor->AddComponent<Animator>()->Play("FloorShow");
    GameObject* sparks = Scene::Current().CreateObject("Sparks");
    sparks->transform()->SetLocalPosition({2, 0, 0});
    auto* effect = sparks->AddComponent<ParticleEffect>();
    effect->SetColor({1, 0.8f, 0.2f, 1});
    effect->SetSize(3);
    effect->SetDuration(0.6f);
    GameObject* label = Scene::Current().CreateObject("Earn");
    label->transform()->SetLocalPosition({0, 3, 0});
    auto* text3d = label->AddComponent<Text3D>();
    text3d->SetText("+120");
    text3d->SetColor({1, 0.85f, 0.1f, 1});

    auto red = [](Rgba8 p) { return Reddish(p); };
    auto yellow = [](Rgba8 p) { return p.r > 120 && p.g > 90 && p.b < 90; };
    auto first = Frame();
    EXPECT_EQ(InkBox(*first, red).width(), 0) << "a floor popping in starts from nothing";
    Box labelInk = InkBox(*first, yellow);
    ASSERT_GT(labelInk.width(), 10) << "the label";
    EXPECT_NEAR((labelInk.x0 + labelInk.x1) / 2.0, 100, 4);
    EXPECT_NEAR((labelInk.y0 + labelInk.y1) / 2.0, 40, 4);

    effect->Play();
    test::StepSeconds(0.25f);
    label->SetActive(false);
    auto mid = Frame();
    Box floorInk = InkBox(*mid, red);
    EXPECT_GT(floorInk.width(), 30) << "the floor has grown";
    Box burst = InkBox(*mid, yellow);
    EXPECT_GT(burst.width(), 6) << "sparks fly";
    EXPECT_GT(burst.x0, 110);

    test::StepSeconds(1.0f);
    auto late = Frame();
    EXPECT_NEAR(InkBox(*late, red).width(), 40, 2) << "the floor at full size";
    EXPECT_EQ(InkBox(*late, yellow).width(), 0) << "the burst is over";

    // A looping effect is a plume rising above its object, for as long as it plays.
    effect->SetLoop(true);
    effect->SetColor({1, 1, 1, 1});
    effect->Play();
    test::StepSeconds(3.0f);
    auto plume = Frame();
    Box smoke = InkBox(*plume, [](Rgba8 p) { return p.r > 60 && p.g > 60 && p.b > 60; });
    ASSERT_GT(smoke.height(), 10);
    EXPECT_LT(smoke.y0, 100 - 20) << "it rises above the object";
    EXPECT_LE(smoke.y1, 100 + 6) << "and does not fall below it";
}

// A screenshot's first frame rasterises its labels and interface texts ahead, on the worker
// threads; what it draws is what a frame drawing them one by one draws.
TEST_F(RendererTest, TextsRasterisedAheadDrawAsTextsDrawnInTurn) {
    NewCamera({300, 300});
    for (int i = 0; i < 3; ++i) {
        GameObject* label = Scene::Current().CreateObject("Earn");
        label->transform()->SetLocalPosition({-4.0f + 4.0f * static_cast<float>(i), 2.0f * static_cast<float>(i) - 2, 0});
        auto* text3d = label->AddComponent<Text3D>();
        text3d->SetText("+" + std::to_string(120 * (i + 1)));
        text3d->SetColor({1, 0.85f - 0.3f * static_cast<float>(i), 0.1f, 1});
    }
    GameObject* canvas = NewCanvas();
    for (int i = 0; i < 3; ++i) {
        auto* text = NewWidget("Label", canvas, {0, 600.0f - 500.0f * static_cast<float>(i)}, {900, 200})->AddComponent<Text>();
        text->SetText(i == 1 ? "Level 20\nMax" : "Forge " + std::to_string(i));
        text->SetFontSize(50.0f + 10.0f * static_cast<float>(i));
        text->SetBold(i == 2);
    }
    auto ahead = Frame();  // no budget: drawn ahead
    OffscreenTarget inTurn(300, 300);
    ASSERT_TRUE(inTurn.ok());
    inTurn.renderer().SetSpritePixelBudget(1L << 40);  // a budget: nothing is drawn ahead
    inTurn.Draw();
    const Compared c = Compare(*ahead, inTurn);
    EXPECT_GT(c.inked, 1500);
    EXPECT_EQ(c.differing, 0);
    EXPECT_EQ(ahead->renderer().stats().texts, 6);
}

// A screenshot's first frame also stretches its sliced sprites on the worker threads, from bases
// drawn there: sizes sharing a base, a wide bar, and the rows in view of a tall panel draw what a
// frame making them one by one draws.
TEST_F(RendererTest, SlicedSpritesStretchedAheadDrawAsSpritesMadeInTurn) {
    Input::SetScreenSize({540, 960});
    GameObject* canvas = NewCanvas();
    NewImage("Tall", canvas, {0, -1200}, {1000, 3000})->SetSpritePath("Atlas/ui/panel_wood");  // 1500 rows, 660 in view
    NewImage("Bar", canvas, {0, 800}, {860, 64})->SetSpritePath("Atlas/ui/bar_bg");
    for (int i = 0; i < 3; ++i) {
        Image* button = NewImage("Button", canvas, {-300.0f + 300.0f * static_cast<float>(i), 500},
                                 {180.0f + 80.0f * static_cast<float>(i), 120.0f + 30.0f * static_cast<float>(i)});
        button->SetSpritePath("Atlas/ui/button_orange");
    }
    NewImage("Coin", canvas, {0, 300}, {160, 160})->SetSpritePath("Atlas/ui/coin");
    auto ahead = Frame();  // no budget: made ahead
    OffscreenTarget inTurn(540, 960);
    ASSERT_TRUE(inTurn.ok());
    inTurn.renderer().SetSpritePixelBudget(1L << 40);  // a budget: nothing is made ahead
    inTurn.Draw();
    EXPECT_EQ(Compare(*ahead, inTurn).differing, 0);
    EXPECT_EQ(ahead->renderer().stats().images, 6);
    EXPECT_EQ(ahead->renderer().sprites().cachedTextures(), inTurn.renderer().sprites().cachedTextures());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Scene objects seen by an interface camera (a burst flying to the coin counter) draw over the
// canvases; the factory camera's objects draw under them.
TEST_F(RendererTest, InterfaceCameraObjectsDrawOverCanvases) {
    NewCamera({540, 960});
    NewMesh("Factory", MeshShape::Box, {0, 0, 0}, {2, 2, 2}, kRed);
    GameObject* ui = Scene::Current().CreateObject("UICamera");
    ui->transform()->SetLocalPosition({100000, 0, -1000});
    auto* uiCam = ui->AddComponent<Camera>();
    uiCam->SetOrthographicSize(960);
    uiCam->SetCullingMask(LayerMask(Layers::UI));
    uiCam->SetDepth(1);
    GameObject* burst = NewMesh("Burst", MeshShape::Box, {100000 + 200, 0, 0}, {100, 100, 100}, kBlue);
    burst->SetLayer(Layers::UI);
    NewImage("Panel", NewCanvas(), {0, 0}, {1080, 1920});
    auto t = Frame();
    EXPECT_TRUE(White(t->Pixel(270, 480))) << "the panel covers the factory";
    EXPECT_TRUE(Bluish(t->Pixel(370, 480))) << "the burst is over the panel";
}

// The engine's frame step draws through an attached renderer.
TEST_F(RendererTest, EngineStepDrawsThroughTheAttachedRenderer) {
    NewCamera();
    NewMesh("Red", MeshShape::Sphere, {0, 0, 0}, {3, 3, 3}, kRed);
    OffscreenTarget target(200, 200);
    ASSERT_TRUE(target.ok());
    Engine::SetRenderer(&target.renderer());
    test::StepFrames(1);
    Engine::SetRenderer(nullptr);
    EXPECT_TRUE(Reddish(target.Pixel(100, 100)));
    EXPECT_GT(target.renderer().stats().triangles, 10);
}

// Screenshots are PNG files of the screen's size; a folder that does not exist is an error,
// not a crash.
TEST_F(RendererTest, ScreenshotWritesAPngOfTheScreenSize) {
    NewCamera({300, 500});
    NewMesh("Red", MeshShape::Box, {0, 0, 0}, {2, 2, 2}, kRed);
    const auto file = std::filesystem::temp_directory_path() / "forgeworks_render_test.png";
    std::string error;
    ASSERT_TRUE(SaveScreenshot(file, error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> head(24);
    in.read(reinterpret_cast<char*>(head.data()), 24);
    ASSERT_EQ(in.gcount(), 24);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ(head[2], 'N');
    auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(be32(16), 300);
    EXPECT_EQ(be32(20), 500);
    std::filesystem::remove(file);

    EXPECT_FALSE(SaveScreenshot("/nonexistent-folder/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

}  // namespace
