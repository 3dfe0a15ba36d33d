/*
 * Checks curved flights at two levels: the control points and interpolation as plain arithmetic,
 * and the manager that moves transforms along the curve. AddFollow moves a record from ListUnUse
 * to ListUse, repeated Update calls advance it, and landing runs the callback and gives the record
 * back. The manager is a single shared instance, so the tests count on starting with no flight in
 * use.
 */
#include <gtest/gtest.h>

#include "engine/Scene.h"
#include "engine/World.h"
#include "scene/Bezier.h"
#include "scene/BezierMgr.h"
#include "support/Scenario.h"

using engine::Vec3;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

class BezierTest : public ::testing::Test {
protected:
    void SetUp() override { engine::ResetWorld(); }
    // The main loop drives the flights after the frame's other updates.
    void Frame() {
        test::StepFrames(1);
        BezierMgr::Instance().Update();
    }
};

}  // namespace

TEST_F(BezierTest, ArcThroughARaisedMidpoint) {
    engine::GameObject* ore = engine::Scene::Current().CreateObject("ore");
    BezierProxy p;
    p.SetFollow(ore->transform(), {4, 0, 0}, 1, 0.5f, nullptr);
    ASSERT_EQ(p.path.size(), 10u);
    ExpectNear(p.path.front(), {0, 0, 0});
    ExpectNear(p.path.back(), {4, 0, 0});

    // The middle point is halfway between start and target, raised by the height: x = (0 + 4) / 2
    // = 2, y = 1.
    const Vec3 track[] = {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}};
    std::vector<Vec3> c;
    Bezier::PathControlPointGenerator(track, c);
    ASSERT_EQ(c.size(), 5u);
    // An open track gains one point at each end, its neighbour mirrored through the end point: 2 ×
    // (0, 0) - (2, 1) = (-2, -1) and 2 × (4, 0) - (2, 1) = (6, -1).
    const Vec3 expected[] = {{-2, -1, 0}, {0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {6, -1, 0}};
    for (std::size_t i = 0; i < 5; ++i) ExpectNear(c[i], expected[i]);
    // Midway along the track the curve passes the raised midpoint.
    ExpectNear(Bezier::Interp(c, 0.5f), {2, 1, 0});
}

TEST_F(BezierTest, InterpOfFourPointsRunsFromTheSecondToTheThird) {
    const Vec3 c[] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {5, 0, 0}};
    // The curve starts and ends on the inner points, which is why a track needs an extra point at
    // each end.
    ExpectNear(Bezier::Interp(c, 0), {1, 2, 0});
    ExpectNear(Bezier::Interp(c, 1), {3, 2, 1});
}

TEST_F(BezierTest, ClosedTrackWrapsItsControlPoints) {
    const Vec3 loop[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
    std::vector<Vec3> c;
    Bezier::PathControlPointGenerator(loop, c);
    // The first and last points are equal, so the added ends come from the other side of the loop.
    // Mirrored as on an open track, c[0] would be (-1, 0, 0) instead of (1, 1, 0).
    ExpectNear(c[0], loop[2]);
    ExpectNear(c[5], loop[1]);
}

TEST_F(BezierTest, ShortFlightLandsOnThe18thUpdateAndRecordsAreReused) {
    auto& scene = engine::Scene::Current();
    engine::GameObject* ore = scene.CreateObject("ore");
    int landed = 0;
    BezierMgr& mgr = BezierMgr::Instance();
    mgr.AddFollow(ore->transform(), {4, 0, 0}, 1, 0.3f, [&] { ++landed; });
    ASSERT_EQ(mgr.ListUse.size(), 1u);
    // Kept to check by identity that this same record returns to the idle list.
    BezierProxy* flew = mgr.ListUse.front();
    for (int i = 1; i <= 17; ++i) Frame();
    EXPECT_EQ(landed, 0);
    Frame();
    EXPECT_EQ(landed, 1);
    EXPECT_TRUE(mgr.ListUse.empty());
    ASSERT_FALSE(mgr.ListUnUse.empty());
    EXPECT_EQ(mgr.ListUnUse.back(), flew) << "the landed record waits for the next flight";
    EXPECT_GE(ore->transform()->position().x, 3.5f);
    // Further updates must not run the callback again.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(landed, 1);

    // Records are made at start and reused: a flight takes an idle one, none is made.
    const std::size_t records = mgr.ListUnUse.size();
    // No flight is in use here, so the count is the whole pool. Landed records join the back and
    // new flights take the front.
    BezierProxy* idle = mgr.ListUnUse.front();
    mgr.AddFollow(ore->transform(), {0, 0, 0}, 1, 0.3f, nullptr);
    EXPECT_EQ(mgr.ListUse.front(), idle);
    EXPECT_EQ(mgr.ListUse.size() + mgr.ListUnUse.size(), records);
}

TEST_F(BezierTest, FlightsLandingTogetherAndAFlightStartedOnLanding) {
    auto& scene = engine::Scene::Current();
    engine::GameObject* a = scene.CreateObject("a");
    engine::GameObject* b = scene.CreateObject("b");
    engine::GameObject* c = scene.CreateObject("c");
    BezierMgr& mgr = BezierMgr::Instance();
    std::vector<std::string> order;
    int cSteps = 0;
    // This callback adds a flight while Update is still handling landings; b, due in the same
    // update, must neither be skipped nor land twice.
    mgr.AddFollow(a->transform(), {1, 0, 0}, 1, 0.1f, [&] {
        order.push_back("a");
        mgr.AddFollow(c->transform(), {0, 0, 5}, 1, 0.5f, [&] { ++cSteps; });
    });
    mgr.AddFollow(b->transform(), {2, 0, 0}, 1, 0.1f, [&] { order.push_back("b"); });
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(mgr.ListUse.size(), 1u);
    EXPECT_TRUE(mgr.ListUse.front()->inUse);
    EXPECT_EQ(mgr.ListUse.front()->item, c->transform());
    // The condition itself calls Update, as Frame does, because the flight has to be advanced by
    // hand. cSteps counts landings, not steps.
    test::StepUntil([&] {
        BezierMgr::Instance().Update();
        return cSteps == 1;
    }, 60);
    EXPECT_EQ(cSteps, 1);
}

TEST_F(BezierTest, ZeroTimeFlightNeverStarts) {
    engine::GameObject* a = engine::Scene::Current().CreateObject("a");
    bool ran = false;
    BezierMgr::Instance().AddFollow(a->transform(), {1, 0, 0}, 1, 0, [&] { ran = true; });
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(ran);
    // The record stays taken: with a time of 0 the flight neither lands nor returns to the idle
    // list.
    EXPECT_EQ(BezierMgr::Instance().ListUse.size(), 1u);
}
