#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

// The world values as walking the parent chain gives them: what a transform's kept values must
// equal, bit for bit, whatever happened to it or its ancestors.
Vec3 ChainPoint(const Transform* t, Vec3 p) {
    for (; t; t = t->parent()) p = t->localPosition() + t->localRotation().Rotate(Scale(t->localScale(), p));
    return p;
}
Vec3 ChainPosition(const Transform* t) { return t->parent() ? ChainPoint(t->parent(), t->localPosition()) : t->localPosition(); }
Quat ChainRotation(const Transform* t) {
    return t->parent() ? ChainRotation(t->parent()) * t->localRotation() : t->localRotation();
}
Vec3 ChainScale(const Transform* t) {
    return t->parent() ? Scale(ChainScale(t->parent()), t->localScale()) : t->localScale();
}

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
    }
    static void ExpectMatchesChain(const std::vector<GameObject*>& objects) {
        for (const GameObject* o : objects) {
            const Transform* t = o->transform();
            ASSERT_TRUE(SameBits(t->position(), ChainPosition(t))) << t->Path();
            ASSERT_TRUE(SameBits(t->rotation(), ChainRotation(t))) << t->Path();
            ASSERT_TRUE(SameBits(t->lossyScale(), ChainScale(t))) << t->Path();
        }
    }
};

// A forest under random edits of every kind, the world values read between them (so that kept
// values exist to go stale) and checked against the chain after each one.
TEST_F(TransformTest, WorldValuesFollowEveryEditOfTheTreeAtOnce) {
    Scene& scene = Scene::Current();
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-5, 5), angle(0, 360), scale(0.25f, 2.5f);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 40; ++i) {
        Transform* parent = i < 4 ? nullptr : objects[static_cast<std::size_t>(pick(rng) % i)]->transform();
        GameObject* o = scene.CreateObject("o" + std::to_string(i), parent);
        o->transform()->SetLocalPosition({coord(rng), coord(rng), coord(rng)});
        objects.push_back(o);
    }
    ExpectMatchesChain(objects);
    for (int edit = 0; edit < 600; ++edit) {
        SCOPED_TRACE(edit);
        Transform* t = objects[static_cast<std::size_t>(pick(rng)) % objects.size()]->transform();
        Transform* other = objects[static_cast<std::size_t>(pick(rng)) % objects.size()]->transform();
        switch (pick(rng) % 10) {
            case 0: t->SetLocalPosition({coord(rng), coord(rng), coord(rng)}); break;
            case 1: t->SetLocalEulerAngles({angle(rng), angle(rng), angle(rng)}); break;
            case 2: t->SetLocalRotation(Quat::FromEuler({0, angle(rng), 0})); break;
            case 3: t->SetLocalScale({scale(rng), scale(rng), -scale(rng)}); break;
            case 4: t->SetPosition({coord(rng), coord(rng), coord(rng)}); break;
            case 5: t->SetRotation(Quat::FromEuler({angle(rng), 0, angle(rng)})); break;
            case 6: t->SetParent(other, pick(rng) % 2 == 0); break;  // refused where it makes a cycle
            case 7: t->SetParent(nullptr, pick(rng) % 2 == 0); break;
            case 8: t->SetSiblingIndex(pick(rng) % 4); break;
            case 9: t->Translate({coord(rng), 0, 0}); break;
        }
        ExpectMatchesChain(objects);
    }
    // A destroyed object leaves its parent at the end of the frame; what stays is unchanged.
    GameObject* gone = objects[5];
    Transform* itsParent = gone->transform()->parent();
    std::vector<GameObject*> left;
    for (GameObject* o : objects)
        if (!o->transform()->IsChildOf(gone->transform())) left.push_back(o);
    ASSERT_LT(left.size(), objects.size());
    scene.Destroy(gone);
    test::StepFrames(1);
    objects.clear();  // the destroyed ones are freed: only `left` may be touched now
    ExpectMatchesChain(left);
    if (itsParent) {
        itsParent->SetLocalPosition({1, 2, 3});
        ExpectMatchesChain(left);
    }
}

// The version tells a copy of world-space values whether it may be out of date: it moves when
// the transform or an ancestor is written, not for a sibling, a child or a value written again.
TEST_F(TransformTest, WorldVersionMovesWithTheTransformAndItsAncestorsOnly) {
    Scene& scene = Scene::Current();
    GameObject* grand = scene.CreateObject("grand");
    GameObject* parent = scene.CreateObject("parent", grand->transform());
    GameObject* child = scene.CreateObject("child", parent->transform());
    GameObject* sibling = scene.CreateObject("sibling", grand->transform());
    GameObject* elsewhere = scene.CreateObject("elsewhere");
    Transform* t = child->transform();

    struct Case {
        const char* name;
        std::function<void()> edit;
        bool moves;
    };
    const Case cases[] = {
        {"own position", [&] { t->SetLocalPosition({1, 0, 0}); }, true},
        {"the same position again", [&] { t->SetLocalPosition({1, 0, 0}); }, false},
        {"parent's rotation", [&] { parent->transform()->SetLocalEulerAngles({0, 0, 30}); }, true},
        {"grandparent's scale", [&] { grand->transform()->SetLocalScale({2, 2, 2}); }, true},
        {"grandparent's position", [&] { grand->transform()->SetPosition({0, 5, 0}); }, true},
        {"a sibling of the parent", [&] { sibling->transform()->SetLocalPosition({9, 9, 9}); }, false},
        {"an unrelated root", [&] { elsewhere->transform()->SetLocalScale({3, 3, 3}); }, false},
        {"its own child", [&] { scene.CreateObject("grandchild", t)->transform()->SetLocalPosition({1, 1, 1}); }, false},
        {"sibling order", [&] { parent->transform()->SetAsFirstSibling(); }, false},
        {"a new parent, keeping the world place", [&] { t->SetParent(sibling->transform()); }, true},
        {"a new parent, keeping the local values", [&] { t->SetParent(parent->transform(), false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)t->position();  // read: kept values exist
        uint64_t before = t->worldVersion();
        c.edit();
        EXPECT_EQ(t->worldVersion() != before, c.moves);
        EXPECT_TRUE(SameBits(t->position(), ChainPosition(t)));
    }
}

}  // namespace
