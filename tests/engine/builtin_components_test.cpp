/*
 * Builds scene objects from JSON templates and checks the components that come out. A template is
 * registered under a path, instantiated, and then compared by reading the components' getters, the
 * log and the scene's object count. Together the tests fix how input is treated at several levels:
 * a bad setting falls back to its default, an entry that is not an object is skipped, and a
 * malformed object makes the whole build return null. Some also step the simulation, to show that
 * built followers and physics bodies really run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/BuiltinComponents.h"
#include "engine/Camera.h"
#include "engine/Instantiate.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "support/Scenario.h"

using namespace engine;
using nlohmann::json;

namespace {

// Resetting the world drops objects left by an earlier test, which would otherwise upset the
// checks on object, collider and body counts.
class BuiltinComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }
    // Goes through the same registration and lookup by path as other templates. The result is null
    // when the template is malformed, so tests that expect success assert it or rely on their
    // settings being valid.
    static GameObject* Build(const std::string& path, json root) {
        Resources::AddTemplate(path, std::move(root));
        return Instantiate(path);
    }
    // One object carrying one component entry.
    static GameObject* One(json component) {
        // The name matters: the bad settings test looks for " on thing: " in the log to see that
        // the message says where the fault is.
        return Build("Test/One", {{"name", "thing"}, {"components", json::array({std::move(component)})}});
    }
};

// Covers the reading of each setting type: numbers, flags, vectors, colors, enum names, layer
// masks and rectangles. A new setting should be added here with a value unlike its default.
TEST_F(BuiltinComponentsTest, EveryEngineComponentIsBuiltFromItsSettings) {
    // The values differ from the defaults checked in the next test, for example orthographicSize 7
    // and not 5, or gravityScale 3 and not 1. A setting that was silently ignored would therefore
    // show.
    GameObject* o = Build("Test/All", json::parse(R"({
        "name": "all", "layer": "UpgradeBuild",
        "components": [
          {"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 3, 4], "isTrigger": true},
          {"type": "SphereCollider", "radius": 0.25, "enabled": false},
          {"type": "TriggerProxy"},
          {"type": "Rigidbody", "useGravity": false, "isKinematic": true, "gravityScale": 3, "velocity": [1, 2, 3]},
          {"type": "Camera", "orthographic": false, "orthographicSize": 7, "fieldOfView": 40, "near": 1,
           "far": 50, "cullingMask": ["Default", "UpgradeBuild"], "depth": 2, "clearColor": "#FF000080",
           "enabled": false, "pixelRect": [0, 0, 100, 200]},
          {"type": "Animator", "state": "idle"},
          {"type": "ParticleEffect", "duration": 2.5, "loop": true, "color": [0, 1, 0], "size": 3},
          {"type": "MeshRenderer", "shape": "cone", "size": [1, 2, 1], "color": "#336699", "offset": [0, 1, 0],
           "visible": false},
          {"type": "SplinePath", "points": [[0, 0, 0], [3, 0, 0], [3, 4, 0]], "space": "local"}
        ]})"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->layer(), Layers::UpgradeBuild);
    auto* box = o->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center(), (Vec3{0, 1, 0}));
    EXPECT_EQ(box->size(), (Vec3{2, 3, 4}));
    EXPECT_TRUE(box->isTrigger());
    auto* sphere = o->GetComponent<SphereCollider>();
    EXPECT_EQ(sphere->radius(), 0.25f);
    EXPECT_FALSE(sphere->enabled());
    EXPECT_NE(o->GetComponent<TriggerProxy>(), nullptr);
    auto* body = o->GetComponent<Rigidbody>();
    EXPECT_FALSE(body->useGravity());
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->gravityScale(), 3);
    EXPECT_EQ(body->velocity(), (Vec3{1, 2, 3}));
    auto* cam = o->GetComponent<Camera>();
    EXPECT_FALSE(cam->orthographic());
    EXPECT_EQ(cam->orthographicSize(), 7);
    EXPECT_EQ(cam->fieldOfView(), 40);
    EXPECT_EQ(cam->nearClipPlane(), 1);
    EXPECT_EQ(cam->farClipPlane(), 50);
    // A list of layer names becomes one mask with the bit of each named layer set.
    EXPECT_EQ(cam->cullingMask(), LayerMask(Layers::Default) | LayerMask(Layers::UpgradeBuild));
    EXPECT_EQ(cam->depth(), 2);
    // Eight hex digits carry alpha last: 0x80 is 128, so alpha is 128 / 255.
    EXPECT_EQ(cam->clearColor(), (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_FALSE(cam->enabled());
    EXPECT_EQ(cam->pixelRect(), (PixelRect{0, 0, 100, 200}));
    EXPECT_EQ(o->GetComponent<Animator>()->currentState(), "idle");
    auto* fx = o->GetComponent<ParticleEffect>();
    EXPECT_EQ(fx->duration(), 2.5f);
    EXPECT_TRUE(fx->loop());
    // With three numbers, or six hex digits as in the mesh color below, alpha is not given and
    // becomes 1.
    EXPECT_EQ(fx->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(fx->size(), 3);
    auto* mesh = o->GetComponent<MeshRenderer>();
    // Enum names are matched without regard to case: the template says "cone" and the enum value
    // is Cone.
    EXPECT_EQ(mesh->shape(), MeshShape::Cone);
    EXPECT_EQ(mesh->size(), (Vec3{1, 2, 1}));
    EXPECT_EQ(mesh->color(), (Color{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}));
    EXPECT_EQ(mesh->offset(), (Vec3{0, 1, 0}));
    EXPECT_FALSE(mesh->visible());
    auto* path = o->GetComponent<SplinePath>();
    EXPECT_EQ(path->space(), SplineSpace::Local);
    EXPECT_EQ(path->pointCount(), 3);
    // The two legs are 3 long on x and 4 long on y, 7 in total.
    EXPECT_NEAR(path->CalculateLength(), 7, 0.2f);
    // A misspelt or unknown setting is logged as an error, so a count of zero shows that each key
    // above was recognised.
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// Templates may leave out what they do not need, so these defaults are part of the format:
// changing one in a class changes each template that relies on it.
TEST_F(BuiltinComponentsTest, MissingSettingsKeepTheClassDefaults) {
    GameObject* o = Build("Test/Defaults", json::parse(R"({"components": [
        {"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "Camera"}, {"type": "ParticleEffect"},
        {"type": "MeshRenderer"}, {"type": "SplineFollower"}, {"type": "Animator"}]})"));
    auto* box = o->GetComponent<BoxCollider>();
    EXPECT_EQ(box->size(), Vec3::One());
    EXPECT_FALSE(box->isTrigger());
    EXPECT_TRUE(box->enabled());
    auto* body = o->GetComponent<Rigidbody>();
    EXPECT_TRUE(body->useGravity());
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(body->gravityScale(), 1);
    auto* cam = o->GetComponent<Camera>();
    EXPECT_TRUE(cam->orthographic());
    EXPECT_EQ(cam->orthographicSize(), 5);
    EXPECT_EQ(cam->cullingMask(), kAllLayers);
    EXPECT_EQ(o->GetComponent<ParticleEffect>()->duration(), 1);
    // The object is active, yet the effect is silent: without playOnAwake it waits for a call to
    // Play.
    EXPECT_FALSE(o->GetComponent<ParticleEffect>()->IsPlaying());
    EXPECT_EQ(o->GetComponent<MeshRenderer>()->shape(), MeshShape::Box);
    auto* f = o->GetComponent<SplineFollower>();
    // Leaving the path out is allowed. The follower simply has no spline, and the error count
    // below stays at zero.
    EXPECT_EQ(f->spline(), nullptr);
    EXPECT_EQ(f->followSpeed(), 1);
    EXPECT_EQ(f->direction(), SplineDirection::Forward);
    EXPECT_TRUE(f->enabled());
    EXPECT_EQ(o->GetComponent<Animator>()->currentState(), "");
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// A broken setting is named in the log with the object's path; the component is still built with
// the default for that setting, and the template's other settings still apply.
TEST_F(BuiltinComponentsTest, BadSettingsAreReportedAndSkipped) {
    // A component entry and a part of the message it must cause. The text is matched as a
    // substring, so the rest of the message may change freely.
    struct Case {
        const char* entry;
        const char* logged;
    };
    // Each entry has one fault: a wrong type, a wrong count of numbers, an unknown name or a
    // misspelt key. Points are numbered from 0 in messages, so the short [1, 0] in second place is
    // point 1.
    const Case cases[] = {
        {R"({"type": "BoxCollider", "size": [1, 2], "isTrigger": true})", "\"size\" must be a list of 3 numbers"},
        {R"({"type": "BoxCollider", "isTrigger": "yes"})", "\"isTrigger\" must be true or false"},
        {R"({"type": "BoxCollider", "sise": [1, 1, 1]})", "unknown setting \"sise\""},
        {R"({"type": "SphereCollider", "radius": "big"})", "\"radius\" must be a number"},
        {R"({"type": "Camera", "cullingMask": ["Default", "Nowhere"]})", "unknown layer \"Nowhere\""},
        {R"({"type": "Camera", "cullingMask": "all"})", "\"cullingMask\" must be a layer mask"},
        {R"({"type": "Camera", "clearColor": "#12345"})", "\"clearColor\" must be"},
        {R"({"type": "Camera", "pixelRect": [0, 0, 10]})", "\"pixelRect\" must be [x, y, width, height]"},
        {R"({"type": "MeshRenderer", "shape": "teapot"})", "\"shape\" must be one of Box, Cylinder, Cone, Sphere, Quad"},
        {R"({"type": "SplinePath", "points": [[0, 0, 0], [1, 0], [2, 0, 0]]})", "point 1 must be a list of 3 numbers"},
        {R"({"type": "SplineFollower", "direction": "sideways"})", "\"direction\" must be one of Forward, Backward"},
        {R"({"type": "ParticleEffect", "color": [1, 0]})", "\"color\" must be"},
    };
    for (const Case& c : cases) {
        // Puts the failing entry into the test output, since all cases share the same assertions.
        SCOPED_TRACE(c.entry);
        // A new world for each case keeps the objects of earlier entries out of it.
        ResetWorld();
        GameObject* o = One(json::parse(c.entry));
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(o->components().size(), 1u) << "the component is still built";
        EXPECT_TRUE(Log::Contains(LogLevel::Error, c.logged));
        EXPECT_TRUE(Log::Contains(LogLevel::Error, " on thing: "));
    }
    // What could be read stays: the good parts of a mixed entry.
    ResetWorld();
    GameObject* o = One(json::parse(R"({"type": "BoxCollider", "size": [1, 2], "isTrigger": true})"));
    EXPECT_TRUE(o->GetComponent<BoxCollider>()->isTrigger());
    // The short size list is dropped as a whole; its two readable numbers are not mixed with a
    // default third one.
    EXPECT_EQ(o->GetComponent<BoxCollider>()->size(), Vec3::One());
    ResetWorld();
    o = One(json::parse(R"({"type": "Camera", "cullingMask": ["Default", "Nowhere"]})"));
    // The unknown name adds no bit, so the mask is Default alone and not the all-layers default.
    EXPECT_EQ(o->GetComponent<Camera>()->cullingMask(), LayerMask(Layers::Default));
    ResetWorld();
    // A mask may also be a plain number; -1 has all bits set, which equals kAllLayers.
    o = One(json::parse(R"({"type": "Camera", "cullingMask": -1})"));
    EXPECT_EQ(o->GetComponent<Camera>()->cullingMask(), kAllLayers);
    ResetWorld();
    o = One(json::parse(R"({"type": "SplinePath", "points": [[0, 0, 0], [1, 0], [2, 0, 0]]})"));
    // Only the faulty middle point is left out; the two good ones around it still form a path.
    EXPECT_EQ(o->GetComponent<SplinePath>()->pointCount(), 2);
}

// A template may hold any number: one beyond the type it is read as is held at that type's end
// (no conversion overflows), and one beyond a double leaves the text not valid JSON.
TEST_F(BuiltinComponentsTest, NumbersBeyondTheirTypeAreHeldAtItsEnds) {
    const float most = std::numeric_limits<float>::max();
    // 1e300 and 1e39 fit a double but not a float, whose largest value is about 3.4e38, so they
    // become that value with their sign kept. The single scale number goes to all three axes. The
    // canvas layer 1e38 fits a float but not an int.
    const Template* t = Resources::AddTemplateText("Test/Far", R"({"name": "far", "pos": [1e300, -1e300, 5],
        "scale": 1e39, "components": [{"type": "Canvas", "layer": 1e38}, {"type": "SphereCollider", "radius": 1e300}]})");
    ASSERT_NE(t, nullptr);
    GameObject* o = Instantiate(*t);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->transform()->localPosition(), (Vec3{most, -most, 5}));
    EXPECT_EQ(o->transform()->localScale(), (Vec3{most, most, most}));
    EXPECT_EQ(o->GetComponent<SphereCollider>()->radius(), most);
    // The layer is first held at the largest int, 2147483647, and only then checked against its
    // range, so the message shows the held number.
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "layer 2147483647 is outside 0 to 3"));

    Log::Clear();
    // A double ends near 1.8e308, so 1e400 fails while the text is parsed. Nothing is registered,
    // which is why instantiating the path also gives null.
    EXPECT_EQ(Resources::AddTemplateText("Test/Huge", R"({"name": "huge", "pos": [1e400, 0, 0]})"), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Template Test/Huge is not valid JSON"));
    EXPECT_EQ(Instantiate("Test/Huge"), nullptr);
}

// A broken template never leaves half of itself in the scene; an entry that is not a component
// at all is skipped with a message, like an unknown type.
TEST_F(BuiltinComponentsTest, MalformedTemplatesLeaveNothingHalfBuilt) {
    // Serves as parent for the second broken template. It is created before the count is taken, so
    // the count includes it.
    GameObject* holder = Scene::Current().CreateObject("holder");
    const std::size_t before = Scene::Current().objectCount();
    // The good child comes first and carries a collider; the number used as a tag is met after it.
    // The failure must therefore also take away parts that were fine.
    GameObject* o = Build("Test/Broken", json::parse(R"({"children": [
        {"name": "ok", "components": [{"type": "BoxCollider"}]},
        {"name": "bad", "tag": 5}]})"));
    EXPECT_EQ(o, nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Template Test/Broken has a malformed value"));
    Resources::AddTemplate("Test/BrokenChild", json::parse(R"({"children": [{"name": "bad", "active": "no"}]})"));
    // Here the fault is in a child and the build has a parent, so the check is that nothing stays
    // attached to the holder either.
    EXPECT_EQ(Instantiate("Test/BrokenChild", holder->transform()), nullptr);
    // Destroyed objects leave the scene during a frame step, so one frame is run before counting.
    test::StepFrames(1);
    EXPECT_EQ(Scene::Current().objectCount(), before);
    EXPECT_EQ(holder->transform()->childCount(), 0);
    EXPECT_EQ(Physics::colliderCount(), 0u);

    Log::Clear();
    // Unlike a malformed object, a string in place of a component entry costs only that entry: the
    // Animator after it is still built.
    o = Build("Test/Odd", json::parse(R"({"name": "odd", "components": ["BoxCollider", {"type": "Animator"}]})"));
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->GetComponent<Animator>(), nullptr);
    EXPECT_EQ(o->GetComponent<BoxCollider>(), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "a component entry on odd is not an object: \"BoxCollider\""));
}

// Templates refer to their own parts: a follower's path may come later in the same tree.
TEST_F(BuiltinComponentsTest, FollowerFindsAPathBuiltLaterInTheSameTemplate) {
    // The path is relative to the follower's own object: up from Car to the root, then down to
    // OreLine and Path0. OreLine comes after Car, so the lookup can only succeed once the whole
    // tree exists.
    GameObject* o = Build("Test/Line", json::parse(R"({"children": [
        {"name": "Car", "components": [
            {"type": "SplineFollower", "path": "../OreLine/Path0", "speed": 2, "direction": "backward",
             "start": 1.0}]},
        {"name": "OreLine", "pos": [10, 0, 0], "children": [
            {"name": "Path0", "components": [
                {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 6]], "space": "local"}]}]}]})"));
    auto* f = o->transform()->Find("Car")->gameObject()->GetComponent<SplineFollower>();
    ASSERT_NE(f->spline(), nullptr);
    EXPECT_EQ(f->spline()->gameObject()->name(), "Path0");
    // Start 1.0 is the far end of a path 6 long. The local points are moved by OreLine's x of 10,
    // which gives (10, 0, 6) before any frame has run.
    EXPECT_EQ(f->percent(), 1);
    EXPECT_EQ(f->transform()->position(), (Vec3{10, 0, 6}));
    test::StepSeconds(1);
    // Speed 2 backward for one second goes from z 6 to z 4.
    EXPECT_NEAR(f->transform()->position().z, 4, 1e-3f);
    // Three more seconds would cover 6, but only 4 are left; the follower stops at the start and
    // does not wrap or overshoot.
    test::StepSeconds(3);
    EXPECT_EQ(f->percent(), 0);
    EXPECT_EQ(f->transform()->position(), (Vec3{10, 0, 0}));

    Log::Clear();
    Build("Test/Lost", json::parse(R"({"components": [{"type": "SplineFollower", "path": "Missing"}]})"));
    // A path that cannot be found is logged as a warning that quotes the path as written.
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "no spline path at \"Missing\""));
}

// The engine's components are there for templates without any set-up call by the game.
TEST_F(BuiltinComponentsTest, TemplatesBuildWorkingPhysics) {
    // The floor is 1 high and centred at -0.5, so its top is at y 0. The zone reaches from y 0 to
    // 2; the ingot starts above it at y 4 and has to fall through it.
    GameObject* o = Build("Test/Drop", json::parse(R"({"children": [
        {"name": "Floor", "pos": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Zone", "tag": "Floor", "pos": [0, 1, 0], "components": [
            {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}, {"type": "TriggerProxy"}]},
        {"name": "Ingot", "pos": [0, 4, 0], "components": [
            {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody"}]},
        {"name": "Already", "pos": [0.5, 0.5, 0], "components": [{"type": "SphereCollider", "radius": 0.2}]}]})"));
    auto* proxy = o->transform()->Find("Zone")->gameObject()->GetComponent<TriggerProxy>();
    std::vector<std::string> entered;
    // Records names in the order of entry, which the check below depends on.
    proxy->onTriggerEnter = [&](Collider&, Collider& other) { entered.push_back(other.gameObject()->name()); };
    test::StepSeconds(2);
    // "Already" sits inside the zone from the start and has no Rigidbody, nor has the zone, yet
    // its entry is reported, and before that of the falling ingot.
    EXPECT_EQ(entered, (std::vector<std::string>{"Already", "Ingot"}));
    // The ingot's box is 0.5 high, so at rest on the floor its centre is 0.25 up.
    EXPECT_NEAR(o->transform()->Find("Ingot")->position().y, 0.25f, 1e-3f);
    EXPECT_EQ(Physics::bodyCount(), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

}  // namespace
