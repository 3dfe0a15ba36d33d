#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

constexpr float kEps = 1e-3f;

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }

    static GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject* o = Scene::Current().CreateObject(name);
        o->transform()->SetPosition(pos);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return o;
    }
    static GameObject* Sphere(const std::string& name, Vec3 pos, float radius, bool trigger = false) {
        GameObject* o = Scene::Current().CreateObject(name);
        o->transform()->SetPosition(pos);
        auto* c = o->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return o;
    }
    // A falling box of that size.
    static Rigidbody* Body(const std::string& name, Vec3 pos, Vec3 size = {1, 1, 1}) {
        return Box(name, pos, size)->AddComponent<Rigidbody>();
    }
    // A merge-board-like well: a floor whose top is at y 0 and two walls, `width` apart.
    static void Board(float width, float height = 20, float thickness = 1) {
        float depth = std::max(2.0f, width);
        Box("floor", {0, -thickness / 2, 0}, {width + 2 * thickness, thickness, depth});
        Box("left", {-(width + thickness) / 2, height / 2, 0}, {thickness, height, depth});
        Box("right", {(width + thickness) / 2, height / 2, 0}, {thickness, height, depth});
    }
};

// ---- falling bodies ----

TEST_F(PhysicsTest, FreeBodyFallsUnderGravityWithoutTurning) {
    Rigidbody* b = Body("b", {0, 100, 0});
    b->transform()->SetLocalEulerAngles({0, 0, 30});
    test::StepFrames(60);
    // One second of fall: speed g (to rounding), distance close to g/2 (step integration).
    EXPECT_NEAR(b->velocity().y, -9.81f, 1e-3f);
    EXPECT_NEAR(b->speed(), 9.81f, 1e-3f);
    EXPECT_NEAR(100 - b->transform()->position().y, 9.81f / 2, 0.1f);
    EXPECT_NEAR(b->transform()->localEulerAngles().z, 30, kEps);
    EXPECT_EQ(b->transform()->position().x, 0);
}

TEST_F(PhysicsTest, BodiesWithoutGravityKinematicOrInactiveStayPut) {
    Rigidbody* noGravity = Body("noGravity", {0, 5, 0});
    noGravity->SetUseGravity(false);
    noGravity->SetVelocity({1, 0, 0});
    Rigidbody* kinematic = Body("kinematic", {5, 5, 0});
    kinematic->SetIsKinematic(true);
    Rigidbody* inactive = Body("inactive", {10, 5, 0});
    inactive->gameObject()->SetActive(false);
    test::StepFrames(60);
    EXPECT_NEAR(noGravity->transform()->position().x, 1, kEps);
    EXPECT_EQ(noGravity->transform()->position().y, 5);
    EXPECT_EQ(kinematic->transform()->position(), (Vec3{5, 5, 0}));
    EXPECT_EQ(inactive->transform()->position(), (Vec3{10, 5, 0}));
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodies) {
    Rigidbody* b = Body("b", {0, 5, 0});
    Time::SetTimeScale(0);
    test::StepFrames(30);
    EXPECT_EQ(b->transform()->position().y, 5);
    Time::SetTimeScale(1);
    test::StepFrames(1);
    EXPECT_LT(b->transform()->position().y, 5);
}

// A column of seven items dropped into a board at 60 fps comes to rest stacked, each exactly on
// the one below, and then does not move at all.
TEST_F(PhysicsTest, SevenInAColumnSettleWithoutJitterOrTunnelling) {
    struct Case {
        const char* name;
        float size;        // item edge (world units or canvas units)
        float gap;         // space between items when dropped
        float start;       // bottom of the lowest item
        float startSpeed;  // downward, at release
        float gravityScale;
        float dt = test::kFrame;
    };
    const Case cases[] = {
        {"touching at release", 1, 0, 0.5f, 0, 1},
        {"spaced out", 1, 0.75f, 2, 0, 1},
        {"thrown down hard", 1, 0.3f, 3, 200, 1},
        {"released resting on the floor", 1, 0, 0, 0, 1},
        {"canvas units", 150, 20, 100, 0, 150},
        {"long frames (a hitch of 0.25 s each)", 1, 0.5f, 6, 0, 1, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        Board(c.size * 1.02f, c.size * 40, c.size * 0.1f);  // a thin floor: nothing may pass it
        // Created top first: the step must not depend on creation order.
        std::vector<Rigidbody*> items(7);
        for (int i = 6; i >= 0; --i) {
            float y = c.start + c.size / 2 + i * (c.size + c.gap);
            Rigidbody* b = Body("item" + std::to_string(i), {0, y, 0}, {c.size, c.size, c.size});
            b->SetGravityScale(c.gravityScale);
            b->SetVelocity({0, -c.startSpeed, 0});
            items[static_cast<std::size_t>(i)] = b;
        }
        test::StepSeconds(4, c.dt);
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            Vec3 p = items[static_cast<std::size_t>(i)]->transform()->position();
            EXPECT_NEAR(p.y, c.size / 2 + i * c.size, 1e-3f * c.size);
            EXPECT_EQ(p.x, 0);
            EXPECT_EQ(items[static_cast<std::size_t>(i)]->velocity(), Vec3{});
        }
        std::vector<Vec3> settled;
        for (Rigidbody* b : items) settled.push_back(b->transform()->position());
        for (int frame = 0; frame < 120; ++frame) {
            test::StepFrames(1);
            for (std::size_t i = 0; i < items.size(); ++i)
                ASSERT_EQ(items[i]->transform()->position(), settled[i]) << "moved at frame " << frame;
        }
        for (Rigidbody* b : items) EXPECT_TRUE(b->IsSleeping());
    }
}

TEST_F(PhysicsTest, NeighbouringColumnsDoNotHoldEachOtherUp) {
    Board(3);
    std::vector<Rigidbody*> items;
    for (int col = 0; col < 3; ++col)
        for (int i = 0; i < 3; ++i)
            items.push_back(Body("c" + std::to_string(col), {-1.0f + col, 1.5f + i * (1.5f + col), 0}));
    test::StepSeconds(3);
    for (int col = 0; col < 3; ++col)
        for (int i = 0; i < 3; ++i) {
            Vec3 p = items[static_cast<std::size_t>(col * 3 + i)]->transform()->position();
            EXPECT_NEAR(p.x, -1.0f + col, 1e-6f);
            EXPECT_NEAR(p.y, 0.5f + i, kEps) << "column " << col << " item " << i;
        }
}

// Taking an item out of the stack (merged away, or returned to its pool) lets the ones above it
// fall into its place; a body put back at rest by code settles again where it is set down.
TEST_F(PhysicsTest, StackRefillsWhenAnItemIsRemoved) {
    Board(1.02f);
    std::vector<Rigidbody*> items;
    for (int i = 0; i < 5; ++i) items.push_back(Body("item" + std::to_string(i), {0, 0.5f + i, 0}));
    test::StepSeconds(1);
    ASSERT_TRUE(items[4]->IsSleeping());

    Scene::Current().Destroy(items[1]->gameObject());  // merged away
    items[3]->gameObject()->SetActive(false);          // back to its pool
    test::StepSeconds(2);
    EXPECT_NEAR(items[0]->transform()->position().y, 0.5f, kEps);
    EXPECT_NEAR(items[2]->transform()->position().y, 1.5f, kEps);
    EXPECT_NEAR(items[4]->transform()->position().y, 2.5f, kEps);

    // The pooled item comes back on top at rest, whatever it was doing when it went, and lands.
    items[3]->transform()->SetPosition({0, 10, 0});
    items[3]->gameObject()->SetActive(true);
    items[3]->SetVelocity({0, -50, 0});
    items[3]->gameObject()->SetActive(false);
    items[3]->gameObject()->SetActive(true);
    EXPECT_EQ(items[3]->velocity(), Vec3{});
    test::StepSeconds(2);
    EXPECT_NEAR(items[3]->transform()->position().y, 3.5f, kEps);
}

// The board may sit anywhere in a moved and scaled container: bodies fall in world space and
// rest where the container's floor is.
TEST_F(PhysicsTest, BoardInsideAScaledContainerSettles) {
    GameObject* board = Scene::Current().CreateObject("board");
    board->transform()->SetPosition({100, 200, 0});
    board->transform()->SetLocalScale({2, 2, 2});
    GameObject* floor = Box("floor", {}, {4, 1, 2});
    floor->transform()->SetParent(board->transform(), false);
    floor->transform()->SetLocalPosition({0, -0.5f, 0});
    std::vector<Rigidbody*> items;
    for (int i = 0; i < 3; ++i) {
        Rigidbody* b = Body("item", {}, {1, 1, 1});
        b->transform()->SetParent(board->transform(), false);
        b->transform()->SetLocalPosition({0, 2.0f + 1.5f * i, 0});
        b->SetGravityScale(2);
        items.push_back(b);
    }
    test::StepSeconds(3);
    for (int i = 0; i < 3; ++i) {
        Vec3 local = items[static_cast<std::size_t>(i)]->transform()->localPosition();
        EXPECT_NEAR(local.y, 0.5f + i, kEps);
        EXPECT_NEAR(local.x, 0, 1e-5f);
        EXPECT_TRUE(items[static_cast<std::size_t>(i)]->IsSleeping());
    }
}

// The merge board lives on the interface: items are widgets in canvas units whose anchored
// position follows where physics puts them.
TEST_F(PhysicsTest, WidgetBodiesFallInCanvasUnitsAndKeepTheirAnchoredPosition) {
    Scene& scene = Scene::Current();
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->SetSizeDelta({1080, 1920});
    GameObject* board = scene.CreateObject("Board", canvas->transform());
    board->AddComponent<RectTransform>()->SetSizeDelta({900, 900});
    GameObject* floor = scene.CreateObject("Floor", board->transform());
    floor->AddComponent<RectTransform>()->SetAnchoredPosition({0, -460});
    floor->AddComponent<BoxCollider>()->SetSize({900, 20, 100});
    std::vector<RectTransform*> items;
    for (int i = 0; i < 7; ++i) {
        GameObject* o = scene.CreateObject("Item", board->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta({120, 120});
        rt->SetAnchoredPosition({0, -300.0f + 160 * i});
        o->AddComponent<BoxCollider>()->SetSize({120, 120, 100});
        o->AddComponent<Rigidbody>()->SetGravityScale(200);
        items.push_back(rt);
    }
    test::StepSeconds(3);
    for (int i = 0; i < 7; ++i) {
        Vec2 at = items[static_cast<std::size_t>(i)]->anchoredPosition();
        EXPECT_NEAR(at.y, -450.0f + 60 + 120 * i, 0.2f) << i;
        EXPECT_NEAR(at.x, 0, 1e-3f);
    }
}

TEST_F(PhysicsTest, BodiesRestOnAKinematicBodyAndFollowItDown) {
    Rigidbody* shelf = Body("shelf", {0, 5, 0}, {4, 0.5f, 2});
    shelf->SetIsKinematic(true);
    Rigidbody* item = Body("item", {0, 7, 0});
    test::StepSeconds(2);
    EXPECT_NEAR(item->transform()->position().y, 5.75f, kEps);
    ASSERT_TRUE(item->IsSleeping());
    shelf->transform()->SetPosition({0, 2, 0});  // moved by code: the sleeper above wakes and falls
    test::StepSeconds(2);
    EXPECT_NEAR(item->transform()->position().y, 2.75f, kEps);
}

TEST_F(PhysicsTest, SidewaysMotionStopsAtAWall) {
    Board(5);
    Rigidbody* b = Body("b", {0, 0.5f, 0});
    b->SetVelocity({30, 0, 0});
    test::StepSeconds(1);
    EXPECT_NEAR(b->transform()->position().x, 2, kEps);  // inner face of the right wall at 2.5
    EXPECT_EQ(b->velocity().x, 0);
}

// Items dropped on top of each other (two created in one frame at one spot) or released a little
// into the floor must not stay inside one another or sink through.
TEST_F(PhysicsTest, BodiesCreatedInsideOthersAreLiftedOut) {
    struct Case {
        const char* name;
        Vec3 a, b;           // starting centres of two unit items
        float ay, by;        // where they come to rest
    };
    const Case cases[] = {
        {"overlapping in the air", {0, 3, 0}, {0, 3.4f, 0}, 0.5f, 1.5f},
        {"at the very same spot", {0, 3, 0}, {0, 3, 0}, 0.5f, 1.5f},
        {"released into the floor", {0, 0.3f, 0}, {0, 1.3f, 0}, 0.5f, 1.5f},
        // Pressed into a wall's side: left where it is across, it slides down the wall.
        {"into the wall's side", {-1.4f, 3, 0}, {1.4f, 5, 0}, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        Board(3);
        Rigidbody* a = Body("a", c.a);
        Rigidbody* b = Body("b", c.b);
        test::StepSeconds(2);
        EXPECT_NEAR(a->transform()->position().y, c.ay, kEps);
        EXPECT_NEAR(b->transform()->position().y, c.by, kEps);
        EXPECT_EQ(a->transform()->position().x, c.a.x);
        EXPECT_EQ(b->transform()->position().x, c.b.x);
        EXPECT_TRUE(a->IsSleeping() && b->IsSleeping());
    }
    // A body held by code (gravity off, as while dragged) may pass over others undisturbed.
    ResetWorld();
    Board(3);
    Rigidbody* resting = Body("resting", {0, 0.5f, 0});
    Rigidbody* held = Body("held", {-1, 0.6f, 0});
    held->SetUseGravity(false);
    for (int i = 0; i < 20; ++i) {
        held->transform()->Translate({0.1f, 0, 0});
        test::StepFrames(1);
        ASSERT_NEAR(held->transform()->position().y, 0.6f, 1e-5f);
    }
    EXPECT_NEAR(resting->transform()->position().y, 0.5f, kEps);
}

// ---- triggers ----

struct Entry {
    std::string self, other;
    bool operator==(const Entry&) const = default;
};

class TriggerTest : public PhysicsTest {
protected:
    std::vector<Entry> entries;
    // Records every trigger entry seen by the object; `then` runs after recording.
    TriggerProxy* Watch(GameObject* o, std::function<void(Collider&, Collider&)> then = nullptr) {
        auto* p = o->AddComponent<TriggerProxy>();
        p->onTriggerEnter = [this, then](Collider& self, Collider& other) {
            entries.push_back({self.gameObject()->name(), other.gameObject()->name()});
            if (then) then(self, other);
        };
        return p;
    }
    int Count(const std::string& self, const std::string& other) const {
        return static_cast<int>(std::count(entries.begin(), entries.end(), Entry{self, other}));
    }

    using Key = std::pair<std::string, std::string>;
    // The pairs of active colliders with a trigger among them that overlap now, counted one by one.
    static std::set<Key> Overlapping(const std::vector<GameObject*>& objects) {
        std::set<Key> now;
        for (GameObject* a : objects)
            for (GameObject* b : objects) {
                if (a == b || !a->activeInHierarchy() || !b->activeInHierarchy()) continue;
                if (a->transform()->IsChildOf(b->transform()) || b->transform()->IsChildOf(a->transform())) continue;
                auto* ca = a->GetComponent<Collider>();
                auto* cb = b->GetComponent<Collider>();
                if ((ca->isTrigger() || cb->isTrigger()) && ca->Overlaps(*cb)) now.insert({a->name(), b->name()});
            }
        return now;
    }
    // Runs `frames` frames, `move` before each, and checks that the entries of each step are exactly
    // the pairs that overlap now and did not in the step before. Returns how many there were.
    int RunAgainstBruteForce(const std::vector<GameObject*>& objects, int frames, const std::function<void(int)>& move) {
        std::set<Key> before;
        int total = 0;
        for (int frame = 0; frame < frames; ++frame) {
            move(frame);
            entries.clear();
            test::StepFrames(1);
            std::set<Key> now = Overlapping(objects);
            std::set<Key> expected;
            for (const Key& k : now)
                if (!before.count(k)) expected.insert(k);
            std::set<Key> got;
            for (const Entry& e : entries) EXPECT_TRUE(got.insert({e.self, e.other}).second) << "twice: " << e.self;
            EXPECT_EQ(got, expected) << "frame " << frame;
            if (got != expected) return total;
            total += static_cast<int>(got.size());
            before = now;
        }
        return total;
    }
};

TEST_F(TriggerTest, EnterFiresOncePerNewOverlapOnBothSides) {
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* ball = Sphere("ball", {-5, 0, 0}, 0.5f);
    Watch(zone);
    Watch(ball);
    // Through the zone and out, then back in.
    for (int i = 0; i < 100; ++i) {
        ball->transform()->Translate({0.1f, 0, 0});
        test::StepFrames(1);
    }
    EXPECT_EQ(entries, (std::vector<Entry>{{"zone", "ball"}, {"ball", "zone"}}));
    ball->transform()->SetPosition({0.5f, 0.5f, 0});
    test::StepFrames(10);
    EXPECT_EQ(Count("zone", "ball"), 2);
    EXPECT_EQ(Count("ball", "zone"), 2);
}

TEST_F(TriggerTest, OnlyPairsWithATriggerAndTrueOverlapsEnter) {
    Watch(Box("solidA", {0, 0, 0}, {1, 1, 1}));
    Watch(Box("solidB", {0.5f, 0, 0}, {1, 1, 1}));         // overlaps solidA: two solids, no entry
    Watch(Box("touching", {0, 1.5f, 0}, {1, 2, 1}, true));  // only touches solidA's top face
    Watch(Box("t1", {10, 0, 0}, {1, 1, 1}, true));
    Watch(Sphere("t2", {10.9f, 0, 0}, 0.5f, true));  // two triggers overlap
    // Within t1's bounds but clear of its corner.
    Watch(Sphere("nearCorner", {9.2f, 0.8f, 0}, 0.35f));
    test::StepFrames(3);
    EXPECT_EQ(entries, (std::vector<Entry>{{"t1", "t2"}, {"t2", "t1"}}));
}

TEST_F(TriggerTest, RotatedAndScaledTriggersUseTheirTrueShape) {
    GameObject* diamond = Box("diamond", {0, 0, 0}, {2, 2, 2}, true);
    diamond->transform()->SetLocalEulerAngles({0, 0, 45});
    Watch(diamond);
    // Inside the diamond's axis-aligned bounds but outside the turned box.
    Sphere("corner", {1.2f, 1.2f, 0}, 0.1f);
    GameObject* grown = Box("grown", {10, 0, 0}, {1, 1, 1}, true);
    grown->transform()->SetLocalScale({4, 1, 1});
    Watch(grown);
    Sphere("farSide", {11.8f, 0, 0}, 0.1f);  // reached only through the scale
    test::StepFrames(1);
    EXPECT_EQ(entries, (std::vector<Entry>{{"grown", "farSide"}}));
}

TEST_F(TriggerTest, ObjectsCreatedAlreadyOverlappingEnterOnTheirFirstStep) {
    Watch(Box("zone", {0, 0, 0}, {2, 2, 2}, true));
    Box("inside", {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "inside"), 1);
    // One created by a behaviour mid-frame enters on the next step, once.
    struct Spawner : Behaviour {
        void Update() override {
            if (Time::frameCount() == 3) {
                GameObject* o = Scene::Current().CreateObject("late");
                o->AddComponent<SphereCollider>()->SetRadius(0.3f);
            }
        }
    };
    Scene::Current().CreateObject("spawner")->AddComponent<Spawner>();
    test::StepFrames(10);
    EXPECT_EQ(Count("zone", "late"), 1);
    EXPECT_EQ(Count("zone", "inside"), 1);
}

TEST_F(TriggerTest, InactiveDisabledOrDestroyedCollidersDoNotEnter) {
    Watch(Box("zone", {0, 0, 0}, {2, 2, 2}, true));
    GameObject* parent = Scene::Current().CreateObject("parent");
    parent->SetActive(false);
    GameObject* child = Box("child", {0, 0, 0}, {1, 1, 1});
    child->transform()->SetParent(parent->transform());
    Box("disabled", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>()->SetEnabled(false);
    Scene::Current().Destroy(Box("gone", {0, 0, 0}, {1, 1, 1}));
    test::StepFrames(2);
    EXPECT_TRUE(entries.empty());
    parent->SetActive(true);
    test::StepFrames(2);
    EXPECT_EQ(entries, (std::vector<Entry>{{"zone", "child"}}));
}

// A pooled object goes back (deactivated) and comes out again where it was, even within one
// frame: that is a new arrival.
TEST_F(TriggerTest, ReactivatedObjectEntersAgain) {
    Watch(Box("zone", {0, 0, 0}, {2, 2, 2}, true));
    GameObject* ingot = Box("ingot", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::StepFrames(2);
    ingot->SetActive(false);
    test::StepFrames(1);
    ingot->SetActive(true);
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "ingot"), 2);
    ingot->SetActive(false);
    ingot->SetActive(true);
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "ingot"), 3);
    Collider* c = ingot->GetComponent<Collider>();
    c->SetEnabled(false);
    c->SetEnabled(true);
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "ingot"), 4);
}

// Callbacks may destroy, deactivate or create objects, including those of pairs still waiting
// for their callbacks in the same step.
TEST_F(TriggerTest, CallbacksMayDestroyDeactivateAndCreate) {
    Scene& scene = Scene::Current();
    GameObject* furnace = Box("furnace", {0, 0, 0}, {4, 4, 4}, true);
    std::vector<GameObject*> ores;
    for (int i = 0; i < 6; ++i) ores.push_back(Box("ore" + std::to_string(i), {0, 0, 0}, {0.2f, 0.2f, 0.2f}));
    int created = 0;
    Watch(furnace, [&](Collider&, Collider& other) {
        GameObject* o = other.gameObject();
        if (o->name() == "ore0") scene.Destroy(o);
        if (o->name() == "ore1") o->SetActive(false);
        if (o->name() == "ore2") {
            scene.Destroy(ores[3]);   // a pair not yet called back
            ores[4]->SetActive(false);
        }
        if (o->name() == "ore5" && created++ == 0) Box("ingot", {0, 0, 0}, {0.2f, 0.2f, 0.2f});
    });
    for (GameObject* o : ores) Watch(o);
    test::StepFrames(1);
    // ore0 and ore1 left in their own callback, so they hear nothing; ore3 and ore4 were gone
    // before their turn.
    EXPECT_EQ(Count("furnace", "ore0"), 1);
    EXPECT_EQ(Count("ore0", "furnace"), 0);
    EXPECT_EQ(Count("ore1", "furnace"), 0);
    EXPECT_EQ(Count("furnace", "ore2"), 1);
    EXPECT_EQ(Count("ore2", "furnace"), 1);
    EXPECT_EQ(Count("furnace", "ore3") + Count("ore3", "furnace"), 0);
    EXPECT_EQ(Count("furnace", "ore4") + Count("ore4", "furnace"), 0);
    EXPECT_EQ(Count("furnace", "ore5"), 1);
    test::StepFrames(3);
    EXPECT_EQ(Count("furnace", "ingot"), 1);
    EXPECT_EQ(Count("furnace", "ore5"), 1);
    // ore0 and ore3 are freed; inactive ones stay known.
    EXPECT_EQ(Physics::colliderCount(), 6u);
}

TEST_F(TriggerTest, CallbackDestroyingItsOwnObjectIsSafe) {
    GameObject* a = Box("a", {0, 0, 0}, {1, 1, 1}, true);
    GameObject* b = Box("b", {0, 0, 0}, {1, 1, 1}, true);
    Watch(a, [&](Collider& self, Collider& other) {
        Scene::Current().Destroy(self.gameObject());
        Scene::Current().Destroy(other.gameObject());
    });
    Watch(b);
    test::StepFrames(3);
    EXPECT_EQ(entries, (std::vector<Entry>{{"a", "b"}}));
    EXPECT_EQ(Physics::colliderCount(), 0u);
}

TEST_F(TriggerTest, CallbackMayReplaceItself) {
    GameObject* zone = Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* proxy = zone->AddComponent<TriggerProxy>();
    std::vector<std::string> seen;
    std::string captured(64, 'x');  // large enough that a destroyed closure would show
    proxy->onTriggerEnter = [&, captured](Collider&, Collider& other) {
        proxy->onTriggerEnter = [&](Collider&, Collider& o) { seen.push_back("second " + o.gameObject()->name()); };
        seen.push_back("first " + other.gameObject()->name() + " " + std::to_string(captured.size()));
    };
    Box("a", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Box("b", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    test::StepFrames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first a 64", "second b"}));
}

TEST_F(TriggerTest, PartsOfOneObjectDoNotEnterEachOther) {
    GameObject* floor = Box("floor", {0, 0, 0}, {4, 1, 4});
    GameObject* sensor = Box("sensor", {0, 0, 0}, {1, 1, 1}, true);
    sensor->transform()->SetParent(floor->transform());
    floor->AddComponent<SphereCollider>()->SetIsTrigger(true);
    Watch(floor);
    Watch(sensor);
    test::StepFrames(2);
    EXPECT_TRUE(entries.empty());
}

// A collider follows its object's transform whichever ancestor moves it: moving a parent, giving
// the object another parent, or turning and scaling a grandparent carries it into triggers and out.
TEST_F(TriggerTest, CollidersFollowWhatTheirAncestorsDo) {
    Scene& scene = Scene::Current();
    Watch(Box("zone", {10, 0, 0}, {2, 2, 2}, true));
    Watch(Box("high", {0, 4, 0}, {1, 1, 1}, true));
    Watch(Box("low", {0, 2, 0}, {1, 1, 1}, true));
    GameObject* cart = scene.CreateObject("cart");
    GameObject* load = Box("load", {}, {0.5f, 0.5f, 0.5f});
    load->transform()->SetParent(cart->transform(), false);
    load->transform()->SetLocalPosition({1, 0, 0});
    test::StepFrames(1);
    ASSERT_TRUE(entries.empty());

    // The parent drives through: the child enters once; driven back, it enters again.
    for (int i = 0; i < 40; ++i) {
        cart->transform()->SetLocalPosition({0.5f * static_cast<float>(i), 0, 0});
        test::StepFrames(1);
    }
    EXPECT_EQ(Count("zone", "load"), 1);
    cart->transform()->SetLocalPosition({9, 0, 0});
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "load"), 2);

    // Re-parented keeping its local place: under a root far away it is out, back under the cart in.
    GameObject* depot = scene.CreateObject("depot");
    depot->transform()->SetPosition({-50, 0, 0});
    load->transform()->SetParent(depot->transform(), false);
    test::StepFrames(1);
    load->transform()->SetParent(cart->transform(), false);
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "load"), 3);
    // Keeping its world place, it stays in and enters nothing anew.
    load->transform()->SetParent(depot->transform());
    test::StepFrames(2);
    EXPECT_EQ(Count("zone", "load"), 3);

    // Two levels up: a grandparent turned a quarter about z lifts (2, 0, 0) + (2, 0, 0) to
    // (0, 4, 0); halved, it brings it down to (0, 2, 0).
    GameObject* grand = scene.CreateObject("grand");
    GameObject* arm = scene.CreateObject("arm", grand->transform());
    arm->transform()->SetLocalPosition({2, 0, 0});
    GameObject* tip = Sphere("tip", {}, 0.1f);
    tip->transform()->SetParent(arm->transform(), false);
    tip->transform()->SetLocalPosition({2, 0, 0});
    test::StepFrames(1);
    grand->transform()->SetLocalEulerAngles({0, 0, 90});
    test::StepFrames(1);
    EXPECT_EQ(Count("high", "tip"), 1);
    EXPECT_NEAR(tip->GetComponent<Collider>()->bounds().center().y, 4, 1e-4f);
    grand->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    test::StepFrames(1);
    EXPECT_EQ(Count("low", "tip"), 1);
    EXPECT_EQ(Count("high", "tip"), 1);
    EXPECT_NEAR(tip->GetComponent<Collider>()->bounds().center().y, 2, 1e-4f);
}

// A collider's own size, centre or trigger flag changed while nothing moves is seen too.
TEST_F(TriggerTest, ChangingTheShapeItselfEntersAndLeaves) {
    Watch(Box("zone", {0, 0, 0}, {2, 2, 2}, true));
    GameObject* box = Box("box", {3, 0, 0}, {1, 1, 1});
    GameObject* ball = Sphere("ball", {0, 3, 0}, 0.5f);
    GameObject* moved = Box("moved", {-3, 0, 0}, {1, 1, 1});
    GameObject* near = Box("near", {0, 0, 0.5f}, {0.5f, 0.5f, 0.5f});
    near->GetComponent<Collider>()->SetIsTrigger(true);
    test::StepFrames(1);
    EXPECT_EQ(entries, (std::vector<Entry>{{"zone", "near"}}));
    entries.clear();

    static_cast<BoxCollider*>(box->GetComponent<Collider>())->SetSize({6, 1, 1});
    static_cast<SphereCollider*>(ball->GetComponent<Collider>())->SetRadius(2.5f);
    moved->GetComponent<Collider>()->SetCenter({2.5f, 0, 0});
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "box"), 1);
    EXPECT_EQ(Count("zone", "ball"), 1);
    EXPECT_EQ(Count("zone", "moved"), 1);

    // Two overlapping triggers, one made solid: the overlap goes on. Both solid, it ends, and
    // it begins again once one is a trigger again.
    near->GetComponent<Collider>()->SetIsTrigger(false);
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "near"), 0);
    GameObject* zone = Scene::Current().FindByName("zone");
    zone->GetComponent<Collider>()->SetIsTrigger(false);
    test::StepFrames(1);
    zone->GetComponent<Collider>()->SetIsTrigger(true);
    test::StepFrames(1);
    EXPECT_EQ(Count("zone", "near"), 1);
    EXPECT_EQ(Count("zone", "box"), 2);
}

// Many colliders of every kind wandering about: the entries reported each step are exactly the
// pairs (with a trigger) that overlap now and did not in the step before.
TEST_F(TriggerTest, EntriesMatchABruteForceCountInACrowd) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-6, 6), step(-0.3f, 0.3f), size(0.2f, 2.5f);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 80; ++i) {
        std::string name = "o" + std::to_string(i);
        bool trigger = i % 3 == 0;
        GameObject* o = i % 2 ? Sphere(name, {pos(rng), pos(rng), pos(rng) * 0.2f}, size(rng) / 2, trigger)
                              : Box(name, {pos(rng), pos(rng), pos(rng) * 0.2f}, {size(rng), size(rng), size(rng)}, trigger);
        if (i % 5 == 0) o->transform()->SetLocalEulerAngles({0, 0, pos(rng) * 10});
        Watch(o);
        objects.push_back(o);
    }
    int total = RunAgainstBruteForce(objects, 120, [&](int frame) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if ((frame + i) % 4 == 0) objects[i]->transform()->Translate({step(rng), step(rng), 0});
            if ((frame * 7 + i) % 41 == 0) objects[i]->SetActive(!objects[i]->activeSelf());
        }
    });
    EXPECT_GT(total, 100);  // the crowd really does meet
}

// The same in a moving tree: colliders ride on carriers (and on each other) that drive, turn and
// grow, and now and then change hands, so most shapes change through an ancestor alone.
TEST_F(TriggerTest, EntriesMatchABruteForceCountInAMovingHierarchy) {
    Scene& scene = Scene::Current();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-5, 5), step(-0.4f, 0.4f), turn(-20, 20), grow(0.9f, 1.1f),
        size(0.2f, 1.5f);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    std::vector<GameObject*> carriers, objects;
    for (int i = 0; i < 6; ++i) {
        GameObject* c = scene.CreateObject("carrier" + std::to_string(i));
        c->transform()->SetPosition({pos(rng), pos(rng), 0});
        carriers.push_back(c);
    }
    for (int i = 0; i < 60; ++i) {
        std::string name = "o" + std::to_string(i);
        bool trigger = i % 3 == 0;
        GameObject* o = i % 2 ? Sphere(name, {}, size(rng) / 2, trigger) : Box(name, {}, {size(rng), size(rng), size(rng)}, trigger);
        // A third of them ride on another collider's object, the rest on a carrier.
        Transform* parent = i >= 10 && i % 3 == 1 ? objects[static_cast<std::size_t>(pick(rng) % i)]->transform()
                                                  : carriers[static_cast<std::size_t>(pick(rng)) % carriers.size()]->transform();
        o->transform()->SetParent(parent, false);
        o->transform()->SetLocalPosition({pos(rng) * 0.5f, pos(rng) * 0.5f, 0});
        Watch(o);
        objects.push_back(o);
    }
    int total = RunAgainstBruteForce(objects, 150, [&](int frame) {
        for (std::size_t i = 0; i < carriers.size(); ++i) {
            Transform* t = carriers[i]->transform();
            switch ((frame + static_cast<int>(i)) % 5) {
                case 0: t->Translate({step(rng), step(rng), 0}); break;
                case 1: t->SetLocalEulerAngles(t->localEulerAngles() + Vec3{0, 0, turn(rng)}); break;
                case 2: t->SetLocalScale(t->localScale() * grow(rng)); break;
                default: break;  // resting: its riders keep their shapes
            }
        }
        GameObject* o = objects[static_cast<std::size_t>(pick(rng)) % objects.size()];
        if (frame % 3 == 0)
            o->transform()->SetParent(carriers[static_cast<std::size_t>(pick(rng)) % carriers.size()]->transform(),
                                      frame % 2 == 0);
        if (frame % 17 == 0) o->transform()->SetLocalPosition({step(rng), step(rng), 0});
        if (frame % 23 == 0) carriers[static_cast<std::size_t>(frame) % carriers.size()]->SetActive(frame % 2 == 0);
    });
    EXPECT_GT(total, 60);
}

// ---- ray casts ----

TEST_F(PhysicsTest, RayCastHitsTheNearestMatchingCollider) {
    auto layered = [](GameObject* o, int layer) {
        o->SetLayer(layer);
        return o;
    };
    layered(Box("near", {0, 0, 5}, {1, 1, 1}), Layers::Default);
    layered(Box("build", {0, 0, 10}, {1, 1, 1}), Layers::UpgradeBuild);
    layered(Sphere("ui", {0, 0, 15}, 1, true), Layers::UI);
    Box("off", {0, 0, 2}, {1, 1, 1})->SetActive(false);
    Box("disabled", {0, 0, 3}, {1, 1, 1})->GetComponent<Collider>()->SetEnabled(false);
    Box("destroyed", {0, 0, 1}, {1, 1, 1});
    Scene::Current().Destroy(Scene::Current().FindByName("destroyed"));

    struct Case {
        Vec3 origin;
        float maxDistance;
        uint32_t mask;
        bool hitTriggers;
        const char* expected;  // nullptr: no hit
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, 100, kAllLayers, true, "near", 4.5f},
        {{0, 0, 0}, 4.4f, kAllLayers, true, nullptr, 0},
        {{0, 0, 0}, 100, LayerMask(Layers::UpgradeBuild), true, "build", 9.5f},
        {{0, 0, 0}, 100, LayerMask(Layers::UI) | LayerMask(Layers::UpgradeBuild), true, "build", 9.5f},
        {{0, 0, 0}, 100, LayerMask(Layers::UI), true, "ui", 14},
        {{0, 0, 0}, 100, LayerMask(Layers::UI), false, nullptr, 0},
        {{0, 0, 5}, 100, kAllLayers, true, "build", 4.5f},  // starts inside "near"
        {{0.6f, 0, 0}, 100, LayerMask(Layers::Default), true, nullptr, 0},  // passes beside it
        {{0, 0, 0}, 100, 0, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.expected ? c.expected : "none") << " mask " << c.mask);
        RaycastHit hit;
        bool found = Physics::Raycast({c.origin, {0, 0, 2}}, c.maxDistance, c.mask, hit, c.hitTriggers);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.gameObject()->name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 1e-4f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    }
}

TEST_F(PhysicsTest, RayCastSeesObjectsWhereTheyAreNowAndReportsTheirBody) {
    Rigidbody* b = Body("b", {0, 0, 5});
    b->SetIsKinematic(true);
    Sphere("ball", {0, 0, 9}, 1);
    b->transform()->SetPosition({0, 0, 20});  // moved this frame, before any step
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.gameObject()->name(), "ball");
    EXPECT_NEAR(hit.distance, 8, 1e-4f);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    ASSERT_TRUE(Physics::Raycast({{0, 0, 12}, {0, 0, 1}}, hit));
    EXPECT_EQ(hit.rigidbody(), b);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

// The factory's clicks: a ray from the camera through the tapped pixel finds the sign under it,
// even when a decoration on another layer stands in front.
TEST_F(PhysicsTest, RayFromCameraThroughScreenPointPicksByLayer) {
    Input::SetScreenSize({540, 960});
    GameObject* cam = Scene::Current().CreateObject("Main Camera");
    cam->transform()->SetPosition({0, 10, -10});
    cam->transform()->SetLocalEulerAngles({45, 0, 0});
    auto* camera = cam->AddComponent<Camera>();
    camera->SetOrthographicSize(8);
    GameObject* sign = Box("sign", {3, 0, 0}, {1, 1, 1});
    sign->SetLayer(Layers::UpgradeBuild);
    Vec3 onScreen = camera->WorldToScreenPoint({3, 0, 0});
    Box("decoration", Vec3{3, 0, 0} - cam->transform()->forward() * 3, {1, 1, 1});

    uint32_t mask = LayerMask(Layers::UpgradeBuild);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay({onScreen.x, onScreen.y}), 100, mask, hit));
    EXPECT_EQ(hit.gameObject(), sign);
    ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay({onScreen.x, onScreen.y}), 100, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject()->name(), "decoration");
    // A pixel beside the sign misses it.
    EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay({onScreen.x + 60, onScreen.y}), 100, mask, hit));
}

}  // namespace
