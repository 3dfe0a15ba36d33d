/*
 * Exercises the object tree of a scene: parenting and path lookup, activation and destruction with
 * their callbacks, and trees built from JSON templates. Counter tallies the callbacks it receives,
 * and Tagged carries a value from a template into a live component. Objects are held as plain
 * pointers, so after a Destroy they may be read only until the next frame step frees them. The
 * fixture resets the world before each test, so object counts and name lookups start without
 * leftovers.
 */
#include <gtest/gtest.h>

#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

struct Counter : Behaviour {
    int starts = 0, updates = 0, enables = 0, disables = 0, destroys = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnDestroy() override { ++destroys; }
};

struct Tagged : Component {
    std::string label;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }
};

}  // namespace

TEST_F(SceneTest, HierarchyPathsAndWorldPositions) {
    Scene& s = Scene::Current();
    GameObject* root = s.CreateObject("Root");
    GameObject* a = s.CreateObject("A", root->transform());
    GameObject* b = s.CreateObject("B", a->transform());
    root->transform()->SetLocalPosition({10, 0, 0});
    a->transform()->SetLocalEulerAngles({0, 90, 0});
    b->transform()->SetLocalPosition({0, 0, 1});
    // A's +z axis points along the world +x after a 90° turn about y.
    Vec3 p = b->transform()->position();
    // Root contributes x 10, and B's local (0,0,1) becomes (1,0,0) through A's rotation, which
    // makes 11.
    EXPECT_NEAR(p.x, 11, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    EXPECT_EQ(root->transform()->Find("A/B"), b->transform());
    EXPECT_EQ(root->transform()->Find("A/C"), nullptr);
    EXPECT_EQ(s.FindPath("Root/A/B"), b);
    EXPECT_EQ(s.FindPath("A/B"), b);  // first segment anywhere in the scene
    EXPECT_EQ(b->transform()->Path(), "Root/A/B");

    // Reparenting keeps the world position unless told otherwise.
    b->transform()->SetParent(nullptr);
    EXPECT_NEAR(b->transform()->position().x, 11, 1e-5);
    b->transform()->SetParent(root->transform(), false);
    EXPECT_NEAR(b->transform()->position().x, 21, 1e-5);  // keeps local (11,0,0) under Root at x 10
    EXPECT_EQ(root->transform()->childCount(), 2);
    b->transform()->SetSiblingIndex(0);
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
}

TEST_F(SceneTest, FindPrefersActiveObjectsThenInactive) {
    Scene& s = Scene::Current();
    GameObject* hidden = s.CreateObject("Twin");
    hidden->SetActive(false);
    EXPECT_EQ(s.FindByName("Twin"), hidden);
    GameObject* shown = s.CreateObject("Twin");
    // The active twin wins although an inactive one of the same name was created before it.
    EXPECT_EQ(s.FindByName("Twin"), shown);
}

TEST_F(SceneTest, BehaviourLifecycleFollowsActivationAndDestroy) {
    Scene& s = Scene::Current();
    GameObject* parent = s.CreateObject("P");
    GameObject* child = s.CreateObject("C", parent->transform());
    auto* c = child->AddComponent<Counter>();
    test::StepFrames(2);
    EXPECT_EQ(c->starts, 1);
    // Start and the first Update fall in the same frame, so two frames give two updates.
    EXPECT_EQ(c->updates, 2);

    parent->SetActive(false);  // the child goes inactive in the hierarchy with it
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(c->disables, 1);
    test::StepFrames(3);
    EXPECT_EQ(c->updates, 2);
    parent->SetActive(true);
    // The count is one only now, after the object came back: adding the component to an active
    // object did not count as an enable.
    EXPECT_EQ(c->enables, 1);
    c->SetEnabled(false);
    test::StepFrames(1);
    EXPECT_EQ(c->updates, 2);
    c->SetEnabled(true);
    test::StepFrames(1);
    EXPECT_EQ(c->updates, 3);

    s.Destroy(parent);
    EXPECT_TRUE(child->destroyed());        // marked at once
    EXPECT_EQ(s.FindByName("C"), nullptr);
    EXPECT_EQ(c->destroys, 0);              // freed at the end of the frame
    // This step frees the tree, so parent, child and c must not be read after it; only the scene's
    // own count is checked.
    test::StepFrames(1);
    EXPECT_EQ(s.objectCount(), 0u);
}

TEST_F(SceneTest, TemplatesBuildTreesWithCloneNameAndReferences) {
    ComponentRegistry::Register("Tagged", [](GameObject& o, const nlohmann::json& j) {
        o.AddComponent<Tagged>()->label = j.value("label", "");
    });
    Resources::AddTemplate("Prefab/Part", {{"name", "Part"},
                                           {"tag", "Ore"},
                                           {"children", {{{"name", "Tip"}, {"pos", {0, 1, 0}}}}}});
    // Entries that name a template override its fields. The first replaces the name; the second
    // gives none and stays "Part", which is how it is found below. What an entry leaves out, such
    // as the tag "Ore", comes from the part.
    Resources::AddTemplate(
        "Prefab/Machine",
        {{"name", "Machine"},
         {"layer", "UpgradeBuild"},
         {"components", {{{"type", "Tagged"}, {"label", "m"}}}},
         {"children",
          {{{"template", "Prefab/Part"}, {"name", "Left"}, {"pos", {-1, 0, 0}}},
           {{"template", "Prefab/Part"}, {"pos", {1, 0, 0}}, {"active", false}},
           {{"name", "Broken"}, {"components", {{{"type", "NoSuchThing"}}}}}}}});
    GameObject* m = Instantiate("Prefab/Machine");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "Machine(Clone)");
    EXPECT_EQ(m->layer(), 8);
    EXPECT_EQ(m->GetComponent<Tagged>()->label, "m");
    Transform* left = m->transform()->Find("Left/Tip");
    ASSERT_NE(left, nullptr);
    // Left sits at (-1,0,0) and Tip at (0,1,0) within it, so Tip ends up at (-1,1,0) with the
    // machine at the origin.
    EXPECT_NEAR(left->position().x, -1, 1e-6);
    EXPECT_NEAR(left->position().y, 1, 1e-6);
    Transform* right = m->transform()->Find("Part");
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(right->gameObject()->activeSelf());
    EXPECT_EQ(right->gameObject()->tag(), "Ore");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "unknown component type \"NoSuchThing\""));

    EXPECT_EQ(Instantiate("Prefab/Missing"), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Prefab/Missing"));
}

TEST_F(SceneTest, SelfReferencingTemplateStopsWithAnError) {
    Resources::AddTemplate("Prefab/Loop", {{"name", "Loop"}, {"children", {{{"template", "Prefab/Loop"}}}}});
    // The template names itself as its child, so expansion has no natural end. A depth limit cuts
    // it off with an error, and the caller still gets an object back.
    GameObject* o = Instantiate("Prefab/Loop");
    EXPECT_NE(o, nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "too deeply"));
}
