/*
 * Tests curved paths and the followers that ride them. The path tests treat a fraction from 0 to 1
 * as a share of arc length and check that positions, lengths and the authored points agree with
 * each other. The follower tests step frames and compare the fraction reached with speed times
 * game time, including stops at the ends, time scaling and paths that are destroyed under a rider.
 * The fixture's Path and Follower helpers put each component on a new object in the current scene,
 * so a world reset must come before them and not after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

class SplineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }

    static SplinePath* Path(std::vector<Vec3> points, SplineSpace space = SplineSpace::World) {
        auto* p = Scene::Current().CreateObject("path")->AddComponent<SplinePath>();
        p->SetPoints(std::move(points), space);
        return p;
    }
    // The rider gets an object of its own, apart from the path, so either can be destroyed without
    // the other. A test that needs another starting place sets it afterwards with SetPercent.
    static SplineFollower* Follower(SplinePath* path, float speed,
                                    SplineDirection dir = SplineDirection::Forward) {
        auto* f = Scene::Current().CreateObject("rider")->AddComponent<SplineFollower>();
        f->SetSpline(path);
        f->SetFollowSpeed(speed);
        f->SetDirection(dir);
        return f;
    }
};

void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// An ore line: a bend through five points, as the factory's paths are authored.
const std::vector<Vec3> kBend{{0, 0, 0}, {4, 0, 0}, {6, 2, 0}, {6, 6, 1}, {2, 8, 1}};

TEST_F(SplineTest, StraightPathMeasuresAndEvaluatesExactly) {
    SplinePath* p = Path({{1, 2, 3}, {1, 2, 13}});
    EXPECT_FLOAT_EQ(p->CalculateLength(), 10);
    EXPECT_FLOAT_EQ(p->CalculateLength(0.25, 0.75), 5);
    EXPECT_FLOAT_EQ(p->CalculateLength(0.75, 0.25), 5);  // either order
    EXPECT_FLOAT_EQ(p->CalculateLength(-1, 2), 10);      // clamped
    ExpectNear(p->Evaluate(0.3), {1, 2, 6}, 1e-4f);
    EXPECT_EQ(p->Evaluate(-0.5), (Vec3{1, 2, 3}));
    EXPECT_EQ(p->Evaluate(1.5), (Vec3{1, 2, 13}));
    EXPECT_NEAR(p->FractionAtDistance(2.5f), 0.25, 1e-9);
}

TEST_F(SplineTest, CurvePassesThroughEveryPointSmoothlyAtEvenSpeed) {
    SplinePath* p = Path(kBend);
    const float total = p->CalculateLength();
    float chords = 0;
    // The chords are about 4 + 2.83 + 4.12 + 4.47 = 15.42 units, so the curve has to measure
    // between that and roughly 17.7.
    for (std::size_t i = 0; i + 1 < kBend.size(); ++i) chords += Distance(kBend[i], kBend[i + 1]);
    EXPECT_GT(total, chords);          // a curve is longer than its chords …
    EXPECT_LT(total, chords * 1.15f);  // … but not by much for gentle bends

    // Walk it in equal steps of fraction: the steps are of equal length (arc length, to a few
    // percent where it bends most), the direction never turns sharply, and every authored point
    // is passed on the way.
    const int steps = 2000;
    std::vector<float> nearest(kBend.size(), 1e9f);
    Vec3 prev = p->Evaluate(0), prevDir{};
    float shortest = 1e9f, longest = 0;
    for (int i = 1; i <= steps; ++i) {
        Vec3 q = p->Evaluate(static_cast<double>(i) / steps);
        float step = Distance(prev, q);
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
        Vec3 dir = (q - prev).Normalized();
        // On the first step prevDir is still the zero vector, whose dot product is 0 and would
        // fail the check. From then on 0.95 allows a turn of about 18 degrees per step.
        if (i > 1) {
            EXPECT_GT(Dot(dir, prevDir), 0.95f) << "kink at step " << i;
        }
        for (std::size_t k = 0; k < kBend.size(); ++k) nearest[k] = std::min(nearest[k], Distance(q, kBend[k]));
        prev = q;
        prevDir = dir;
    }
    // Multiplying one step by the number of steps gives the length the path would have if they
    // were all that long. Even the shortest and longest must land within 3% of the real total.
    EXPECT_NEAR(shortest * steps, total, total * 0.03f);
    EXPECT_NEAR(longest * steps, total, total * 0.03f);
    // Samples one step apart pass within about half a step of a point on the curve, so two steps
    // is a loose bound. Point 0 is left out because the walk measures from i = 1.
    for (std::size_t k = 1; k < kBend.size(); ++k) EXPECT_LT(nearest[k], 2 * total / steps) << "point " << k;

    // The length of a stretch is what the walk covers, and the parts add up.
    EXPECT_NEAR(p->CalculateLength(0, 0.4) + p->CalculateLength(0.4, 1), total, 1e-4f);
}

TEST_F(SplineTest, DegeneratePathsGiveFiniteAnswers) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        float length;
    };
    const Case cases[] = {
        {"no points", {}, 0},
        {"one point", {{2, 0, 0}}, 0},
        {"one point twice", {{2, 0, 0}, {2, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SplinePath* p = Path(c.points);
        for (double f : {0.0, 0.3, 0.5, 1.0}) {
            Vec3 q = p->Evaluate(f);
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << f;
        }
        EXPECT_EQ(p->CalculateLength(), c.length);
        // Any step crosses a path of no length.
        SplineFollower* f = Follower(p, 3);
        // The world is not reset between these cases, so riders from earlier cases step along as
        // well.
        test::StepFrames(2);
        EXPECT_EQ(f->percent(), 1);
    }
    // A point given twice inside a path makes a corner, not a gap.
    SplinePath* p = Path({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 4, 0}});
    EXPECT_NEAR(p->CalculateLength(), 7, 0.1f);
    for (double f = 0; f <= 1; f += 0.01) {
        Vec3 q = p->Evaluate(f);
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << f;
    }
    // Adding 0.01 a hundred times in doubles ends slightly above 1, so the loop stops near 0.99
    // and the end point needs its own check.
    EXPECT_EQ(p->Evaluate(1), (Vec3{3, 4, 0}));
}

TEST_F(SplineTest, LocalPointsMoveWithTheirObject) {
    SplinePath* p = Path({{0, 0, 0}, {10, 0, 0}}, SplineSpace::Local);
    GameObject* factory = Scene::Current().CreateObject("Factory");
    p->transform()->SetParent(factory->transform(), false);
    factory->transform()->SetPosition({-5, 1, 0});
    // The middle of the local path is (5,0,0); moved by the factory's (-5,1,0) it lands on
    // (0,1,0).
    ExpectNear(p->Evaluate(0.5), {0, 1, 0}, 1e-4f);
    factory->transform()->SetLocalEulerAngles({0, 90, 0});
    factory->transform()->SetLocalScale({2, 2, 2});
    // The points were not set again after scaling, so the length has to follow the transform: 10
    // local units at scale 2 make 20.
    EXPECT_NEAR(p->CalculateLength(), 20, 1e-3f);
    ExpectNear(p->WorldPoint(1), factory->transform()->TransformPoint({10, 0, 0}), 1e-4f);
    ExpectNear(p->Evaluate(1), p->WorldPoint(1), 1e-4f);
}

// Followers run at their speed in units per second and stop exactly on the end they run
// towards, reporting the arrival once.
TEST_F(SplineTest, FollowersRunAtTheirSpeedAndStopExactlyAtTheEnds) {
    struct Case {
        const char* name;
        double start;
        float speed;
        SplineDirection dir;
        double end;
    };
    // The signs of speed and direction combine: a negative speed reverses the run, so -2 with
    // Backward heads for 1 again.
    const Case cases[] = {
        {"forward", 0, 2, SplineDirection::Forward, 1},
        {"backward", 1, 2, SplineDirection::Backward, 0},
        {"backward from inside", 0.37, 3, SplineDirection::Backward, 0},
        {"negative speed runs back", 0.5, -2, SplineDirection::Forward, 0},
        {"negative speed backward runs on", 0.5, -2, SplineDirection::Backward, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        SplinePath* p = Path(kBend);
        const float total = p->CalculateLength();
        SplineFollower* f = Follower(p, c.speed, c.dir);
        f->SetPercent(c.start);
        int arrivals = 0;
        // The callback refers to arrivals and f, which are locals of this pass. No frame is
        // stepped between the end of a pass and the next ResetWorld, so it is not called after
        // they are gone.
        f->onEndReached = [&](SplineFollower& who) {
            EXPECT_EQ(&who, f);
            ++arrivals;
        };
        // After one second it has covered |speed| units of the path.
        test::StepFrames(60);
        double moved = std::fabs(f->percent() - c.start) * total;
        // This holds only while the end is out of reach. The tightest case starts at 0.37 of a
        // path longer than 15.4 units, leaving more than 5.6 units for a run of 3.
        EXPECT_NEAR(moved, std::fabs(c.speed), 1e-3);
        ExpectNear(f->transform()->position(), p->Evaluate(f->percent()), 1e-5f);

        double distance = (c.end == 1 ? 1 - c.start : c.start) * total;
        // The frame count covers the whole way from the start although 60 frames have already run,
        // so the follower arrives with more than a second to spare. The two extra frames absorb
        // rounding.
        int frames = static_cast<int>(std::ceil(distance / std::fabs(c.speed) * 60)) + 2;
        test::StepFrames(frames);
        // Exact comparison is intended: the last step must be cut to the end itself and not stop
        // just short of it or beyond.
        EXPECT_EQ(f->percent(), c.end);
        EXPECT_EQ(f->transform()->position(), kBend[c.end == 1 ? kBend.size() - 1 : 0]);
        test::StepFrames(30);
        EXPECT_EQ(f->percent(), c.end);
        EXPECT_EQ(arrivals, 1);
    }
}

TEST_F(SplineTest, SetPercentAndSetDistancePlaceAtOnceAndClamp) {
    SplinePath* p = Path({{0, 0, 0}, {0, 0, 8}});
    SplineFollower* f = Follower(p, 0);
    struct Case {
        bool byDistance;
        double value;
        double percent;
    };
    const Case cases[] = {{false, 0.25, 0.25}, {false, -3, 0}, {false, 7, 1},
                          {true, 6, 0.75},      {true, -1, 0},  {true, 100, 1}};
    for (const Case& c : cases) {
        if (c.byDistance) f->SetDistance(static_cast<float>(c.value));
        else f->SetPercent(c.value);
        // No frame is stepped here and the speed is 0, so the new place must be in effect as soon
        // as the setter returns. On 8 units, distance 6 gives 0.75.
        EXPECT_DOUBLE_EQ(f->percent(), c.percent) << c.value;
        EXPECT_NEAR(f->transform()->position().z, 8 * c.percent, 1e-5f);
    }
    f->SetStartPercent(0.5);
    f->SetPercent(0.9);
    // Restart goes back to the start fraction, which the SetPercent(0.9) before it left untouched.
    f->Restart();
    EXPECT_DOUBLE_EQ(f->percent(), 0.5);
}

TEST_F(SplineTest, FollowersHeedEnabledTimeScaleAndPathChanges) {
    SplinePath* a = Path({{0, 0, 0}, {10, 0, 0}});
    SplinePath* b = Path({{0, 5, 0}, {10, 5, 0}});
    SplineFollower* f = Follower(a, 5);
    f->SetEnabled(false);
    // An enabled follower would cover 2.5 of the 10 units in this time, a fraction of 0.25.
    test::StepFrames(30);
    EXPECT_EQ(f->percent(), 0);
    f->SetEnabled(true);
    Time::SetTimeScale(0);
    test::StepFrames(30);
    EXPECT_EQ(f->percent(), 0);
    Time::SetTimeScale(2);
    test::StepFrames(30);  // half a second at double speed: 5 units
    EXPECT_NEAR(f->percent(), 0.5, 1e-4);
    // Onto another path at the same fraction.
    f->SetSpline(b);
    ExpectNear(f->transform()->position(), {5, 5, 0}, 1e-3f);
    // The path goes away: the follower stays where it was and stops.
    Scene::Current().Destroy(b->gameObject());
    test::StepFrames(2);
    // The follower must drop its pointer once the path is destroyed; keeping it would mean reading
    // freed memory on a later step.
    EXPECT_EQ(f->spline(), nullptr);
    Vec3 at = f->transform()->position();
    test::StepFrames(10);
    EXPECT_EQ(f->transform()->position(), at);
    // A follower that goes away leaves its path usable.
    SplineFollower* g = Follower(a, 1);
    Scene::Current().Destroy(g->gameObject());
    test::StepFrames(1);
    Follower(a, 1);
    Scene::Current().Destroy(a->gameObject());
    // There is nothing to compare here: the test passes if stepping with a rider whose path was
    // just destroyed runs through.
    test::StepFrames(2);
}

TEST_F(SplineTest, PathReferenceIsFoundRelativeToTheFollower) {
    GameObject* factory = Scene::Current().CreateObject("Factory");
    GameObject* line = Scene::Current().CreateObject("OreLine", factory->transform());
    auto* path = Scene::Current().CreateObject("Path0", line->transform())->AddComponent<SplinePath>();
    path->SetPoints({{0, 0, 0}, {4, 0, 0}});
    GameObject* car = Scene::Current().CreateObject("Car", factory->transform());
    auto* f = car->AddComponent<SplineFollower>();
    // From Car, ".." climbs to Factory and the rest descends through OreLine to Path0. A leading
    // "/" starts at the scene's root instead, so the unrelated object Other reaches the same path.
    f->SetPathReference("../OreLine/Path0");
    EXPECT_EQ(f->spline(), path);
    auto* g = Scene::Current().CreateObject("Other")->AddComponent<SplineFollower>();
    g->SetPathReference("/Factory/OreLine/Path0");
    EXPECT_EQ(g->spline(), path);
    auto* h = Scene::Current().CreateObject("Lost")->AddComponent<SplineFollower>();
    // Clearing the log first ties the warning found below to this one failed lookup.
    Log::Clear();
    h->SetPathReference("../Nowhere");
    EXPECT_EQ(h->spline(), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "../Nowhere"));
}

}  // namespace
