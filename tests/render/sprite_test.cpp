/*
 * Follows drawings from JSON to pixels: a pack is registered with Resources or read from the
 * shipped assets, a sprite is looked up by its "Atlas/pack/name" path, rasterised at a given size,
 * and single pixels of the bitmap are probed. A refused drawing gives an empty result and fills
 * the error string, which the assertions print or search. One test goes a level lower and fills
 * contours straight into a Bitmap. The fixture clears Resources before and after each test,
 * because packs are registered globally.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/render/Raster.h"
#include "engine/render/SpriteRasterizer.h"

using namespace engine;
using namespace engine::render;
using nlohmann::json;

namespace {

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Resources::Clear();
        // Set after the clear, so the root holds whatever Clear does to it.
        Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    }
    void TearDown() override { Resources::Clear(); }

    // Wraps one drawing in a one-entry pack named "test" and hands back the sprite found by its
    // path. The pointer is dereferenced unchecked, so the name must resolve. Calling it again with
    // the same name must yield the new drawing, which the broken-drawing cases rely on.
    static const Sprite& Add(const json& drawing, const std::string& name = "s") {
        json pack = json::object();
        pack[name] = drawing;
        Resources::AddAtlas("test", pack);
        return *Resources::LoadSprite("Atlas/test/" + name);
    }
};

// Every drawing of every shipped pack rasterises without complaint, at its own size and
// stretched, and leaves ink on the bitmap.
TEST_F(SpriteTest, EveryShippedSpriteRasterises) {
    const std::filesystem::path dir = std::filesystem::path(FORGEWORKS_SOURCE_ASSETS) / "Atlas";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        json file = json::parse(in);
        // Must stop the test here: operator[] on a non-const json object inserts a null for a
        // missing key, and looping over that would pass without checking a single drawing.
        ASSERT_TRUE(file.contains("sprites")) << entry.path();
        const std::string pack = entry.path().stem().string();
        for (const auto& [name, drawing] : file["sprites"].items()) {
            const Sprite* s = Resources::LoadSprite("Atlas/" + pack + "/" + name);
            ASSERT_NE(s, nullptr) << pack << "/" << name;
            DrawingInfo info;
            std::string error;
            ASSERT_TRUE(SpriteRasterizer::Describe(*s, info, error)) << error;
            // First the drawing's own size, cut down to whole pixels, then 300 by 90, which
            // distorts any drawing that is not in a 10:3 ratio.
            for (auto [w, h] : {std::pair{static_cast<int>(info.width), static_cast<int>(info.height)}, std::pair{300, 90}}) {
                auto bmp = SpriteRasterizer::Rasterize(*s, w, h, 1.0f, error);
                ASSERT_TRUE(bmp) << error;
                EXPECT_TRUE(bmp->AnyInk()) << s->path << " at " << w << "x" << h;
            }
            ++count;
        }
    }
    // With no pack found the loops above never run, so this keeps an empty directory from passing.
    EXPECT_GT(count, 0);
}

// The names the game asks for exist: weapon pictures per kind and tier, buyer portraits, and the
// interface pieces the templates use.
TEST_F(SpriteTest, GameSpriteNamesExist) {
    for (const char* kind : {"Sword", "Axe", "Shield", "Dagger", "Ring"})
        for (int tier = 1; tier <= 5; ++tier)
            EXPECT_NE(Resources::LoadSprite(std::string("Atlas/UI/order/") + kind + "-" + std::to_string(tier)), nullptr)
                << kind << tier;
    for (int n = 1; n <= 19; ++n)
        EXPECT_NE(Resources::LoadSprite("Atlas/UI/buyers/" + std::to_string(n)), nullptr) << n;
    for (const char* piece : {"panel", "button", "coin", "arrow", "upgrade", "lock", "finger", "bar_bg", "bar_fill",
                              "close", "star", "white"})
        EXPECT_NE(Resources::LoadSprite(std::string("Atlas/ui/") + piece), nullptr) << piece;
}

// Tiers of one kind share the silhouette and differ in colour; kinds differ in silhouette.
TEST_F(SpriteTest, WeaponTiersShareShapeKindsDiffer) {
    // Everything is drawn at 64 by 64, so two results can be compared pixel by pixel.
    auto draw = [](const std::string& name) {
        std::string error;
        auto bmp = SpriteRasterizer::Rasterize(*Resources::LoadSprite("Atlas/UI/order/" + name), 64, 64, 1, error);
        EXPECT_TRUE(bmp) << error;
        return *bmp;
    };
    // Counts pixels that are inside one shape but not the other, taking alpha above 128 as inside,
    // so colour plays no part. The loops run over a's size, so b must be at least as large.
    auto silhouetteDiff = [](const Bitmap& a, const Bitmap& b) {
        int d = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) d += (a.at(x, y).a > 128) != (b.at(x, y).a > 128);
        return d;
    };
    auto colourDiff = [](const Bitmap& a, const Bitmap& b) {
        int d = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) d += !(a.at(x, y) == b.at(x, y));
        return d;
    };
    Bitmap sword1 = draw("Sword-1"), sword4 = draw("Sword-4"), axe1 = draw("Axe-1"), ring1 = draw("Ring-1");
    EXPECT_EQ(silhouetteDiff(sword1, sword4), 0);
    // The bitmaps have 64 × 64 = 4096 pixels, so 200 asks for a difference in roughly 5% of them,
    // well above a few stray edge pixels.
    EXPECT_GT(colourDiff(sword1, sword4), 200);
    EXPECT_GT(silhouetteDiff(sword1, axe1), 200);
    EXPECT_GT(silhouetteDiff(axe1, ring1), 200);
}

TEST_F(SpriteTest, CoverageIsAntialiasedAndUnionsDoNotDoubleAlpha) {
    Bitmap bmp(10, 4);
    // A rectangle from x = 2.5 to 7.5: the edge pixels are half covered.
    FillContours(bmp, {{{2.5f, 0}, {7.5f, 0}, {7.5f, 4}, {2.5f, 4}}}, {255, 0, 0, 255});
    EXPECT_EQ(bmp.at(1, 1).a, 0);
    // Pixel 2 spans x = 2 to 3 and is filled from 2.5 on, so its alpha is about 255 / 2 = 127.5;
    // the tolerance of 2 absorbs rounding.
    EXPECT_NEAR(bmp.at(2, 1).a, 128, 2);
    EXPECT_EQ(bmp.at(4, 1).a, 255);
    EXPECT_NEAR(bmp.at(7, 1).a, 128, 2);

    // Two overlapping half-transparent squares in one fill: the overlap is as transparent as the rest.
    Bitmap u(10, 10);
    FillContours(u, {{{0, 0}, {6, 0}, {6, 6}, {0, 6}}, {{3, 3}, {9, 3}, {9, 9}, {3, 9}}}, {0, 0, 255, 128});
    // Pixel (4, 4) lies in both squares and (1, 1) only in the first. Blended one after the other,
    // the overlap would reach about 128 + 128 × 127 / 255 = 192.
    EXPECT_EQ(u.at(4, 4).a, u.at(1, 1).a);
    // A stroke is one such union of quads and round joins.
    Bitmap s(20, 20);
    FillContours(s, StrokeContours({{4, 4}, {16, 4}, {16, 16}}, false, 4), {0, 0, 0, 128});
    // Pixel (16, 4) is at the corner, where both segments and the join meet, while (10, 4) is
    // halfway along the first segment. Blending the pieces separately would darken the corner.
    EXPECT_EQ(s.at(16, 4).a, s.at(10, 4).a);
}

TEST_F(SpriteTest, SlicedDrawingsKeepTheirBorders) {
    // A 2-unit frame around a white middle, sliced at the frame.
    const Sprite& s = Add({{"size", {10, 10}}, {"slice", {2, 2, 2, 2}},
                           {"shapes", {{{"rect", {0, 0, 10, 10}}, {"fill", "#000000"}},
                                       {{"rect", {2, 2, 6, 6}}, {"fill", "#ffffff"}}}}});
    std::string error;
    auto bmp = SpriteRasterizer::Rasterize(s, 100, 40, 3.0f, error);
    ASSERT_TRUE(bmp) << error;
    // The frame is 2 × 3 = 6 pixels on every side, whatever the stretch.
    EXPECT_EQ(bmp->at(5, 20).r, 0);
    // Column 6 tells slicing from stretching: stretched, the 2 of 10 units would cover 20 of the
    // 100 columns and this pixel would still be black.
    EXPECT_EQ(bmp->at(6, 20).r, 255);
    EXPECT_EQ(bmp->at(93, 20).r, 255);
    EXPECT_EQ(bmp->at(94, 20).r, 0);
    EXPECT_EQ(bmp->at(50, 5).r, 0);
    EXPECT_EQ(bmp->at(50, 6).r, 255);
    // Plain drawings stretch instead.
    const Sprite& plain = Add({{"size", {10, 10}}, {"shapes", {{{"rect", {0, 0, 5, 10}}, {"fill", "#ff0000"}}}}}, "p");
    auto half = SpriteRasterizer::Rasterize(plain, 100, 40, 3.0f, error);
    ASSERT_TRUE(half) << error;
    // The rectangle covers 5 of 10 units, so it ends at 50 of 100 columns. Without a slice the
    // factor 3.0 has no say; at 3 pixels per unit the edge would be at 15.
    EXPECT_EQ(half->at(49, 20).a, 255);
    EXPECT_EQ(half->at(50, 20).a, 0);
}

TEST_F(SpriteTest, VariantsReplaceNamedColours) {
    // "green" has no size or shapes of its own and takes both from "base", overriding only the
    // colour "c". Both must be registered, so the pack is built by hand instead of through Add,
    // which holds one drawing.
    json pack = {{"base", {{"size", {4, 4}}, {"colors", {{"c", "#ff0000"}}},
                           {"shapes", {{{"rect", {0, 0, 4, 4}}, {"fill", "$c"}}}}}},
                 {"green", {{"use", "base"}, {"colors", {{"c", "#00ff00"}}}}}};
    Resources::AddAtlas("v", pack);
    std::string error;
    auto base = SpriteRasterizer::Rasterize(*Resources::LoadSprite("Atlas/v/base"), 4, 4, 1, error);
    auto green = SpriteRasterizer::Rasterize(*Resources::LoadSprite("Atlas/v/green"), 4, 4, 1, error);
    ASSERT_TRUE(base && green) << error;
    EXPECT_EQ(base->at(1, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(green->at(1, 1), (Rgba8{0, 255, 0, 255}));
}

// A broken drawing is refused with a message naming the sprite and what is wrong.
TEST_F(SpriteTest, BrokenDrawingsAreNamed) {
    // The message is a fragment that the error must contain, not its full text.
    struct Case {
        json drawing;
        const char* message;
    };
    const json ok = {{"rect", {0, 0, 4, 4}}, {"fill", "#ffffff"}};
    // Shapes are numbered from 0, so in the "circle" case the valid shape is 0 and the faulty one
    // 1. The last case uses "s", the name Add registers it under, so it refers to itself and is
    // stopped by the nesting limit.
    const std::vector<Case> cases = {
        {{{"shapes", {ok}}}, "\"size\""},
        {{{"size", {4, 0}}, {"shapes", {ok}}}, "\"size\""},
        {{{"size", {4, 4}}}, "\"shapes\""},
        {{{"size", {4, 4}}, {"slice", {2, 0, 2, 0}}, {"shapes", {ok}}}, "\"slice\""},
        {{{"size", {4, 4}}, {"shapes", {{{"fill", "#ffffff"}}}}}, "shape 0 has no geometry"},
        {{{"size", {4, 4}}, {"shapes", {ok, {{"circle", {1, 1}}, {"fill", "#ffffff"}}}}}, "shape 1 \"circle\""},
        {{{"size", {4, 4}}, {"shapes", {{{"rect", {0, 0, 4, 4}}, {"fill", "red"}}}}}, "\"fill\" is not"},
        {{{"size", {4, 4}}, {"shapes", {{{"rect", {0, 0, 4, 4}}, {"fill", "$nope"}}}}}, "$nope"},
        {{{"size", {4, 4}}, {"shapes", {{{"rect", {0, 0, 4, 4}}}}}}, "paints nothing"},
        {{{"size", {4, 4}}, {"shapes", {{{"line", {{0, 0}, {4, 4}}}, {"fill", "#ffffff"}}}}}, "a line has no fill"},
        {{{"size", {4, 4}}, {"shapes", {{{"rect", {0, 0, 4, 4}}, {"circle", {1, 1, 1}}, {"fill", "#ffffff"}}}}},
         "two geometries"},
        {{{"use", "missing"}}, "missing"},
        {{{"use", "s"}}, "nests too deeply"},
    };
    for (const Case& c : cases) {
        const Sprite& s = Add(c.drawing);
        std::string error;
        // EXPECT rather than ASSERT, so one failing case does not hide those after it.
        EXPECT_FALSE(SpriteRasterizer::Rasterize(s, 8, 8, 1, error)) << c.drawing.dump();
        EXPECT_NE(error.find("Atlas/test/s"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error << " (expected " << c.message << ")";
    }
}

}  // namespace
