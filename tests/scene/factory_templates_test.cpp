// The factory's templates against every child path and component the factory view, the floors and
// the buy signs bind, and the scene's geometry the floors rely on: ingot paths that end in their
// own floor's trigger only, the carriage road past every floor's stop, a camera that frames it.
#include <gtest/gtest.h>

#include <string>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Layers.h"
#include "engine/Mesh.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "support/FactoryScene.h"

using engine::GameObject;
using engine::Log;
using engine::LogLevel;
using engine::Transform;
using test::FactoryScene;

namespace {

// Floor i must carry the shop signs of kKinds[i], so the order has to follow the floor numbers,
// Sword being 0 and Ring 4. The spelling matters too, because the names are joined into child
// paths and weapon template names.
const char* const kKinds[] = {"Sword", "Axe", "Shield", "Dagger", "Ring"};

class FactoryTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Five saved floors at level 1 make the start-up build them all, so floor numbers 0 to 4
        // are valid in the tests below.
        FactoryScene::Reset({{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"Floor_Shield", 1}, {"Floor_Dagger", 1}, {"Floor_Ring", 1}});
        view = FactoryScene::Start();
        ASSERT_NE(view, nullptr);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use view and
        // its five floors without checking them again.
        ASSERT_EQ(view->GetCurrentFloorCount(), 5);
    }
    // Uses EXPECT rather than ASSERT, so one run can report several broken paths. A wrong path
    // fails twice, once for the child and once for the component, and yields null; a caller that
    // uses the result has to check it first.
    template <class T>
    static T* On(Transform* root, const std::string& path) {
        Transform* t = root->Find(path);
        EXPECT_NE(t, nullptr) << root->gameObject()->name() << "/" << path;
        T* c = t ? t->gameObject()->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << root->gameObject()->name() << "/" << path;
        return c;
    }
    // The ingot trigger of a floor: the first collider on the floor object itself.
    engine::Bounds IngotTrigger(int floor) const {
        return view->GetFloorViewWithFloorID(floor)->itemGO->GetComponent<engine::BoxCollider>()->bounds();
    }
    // Whether a point lies in any collider of the floor object: each one hands ingots to the floor.
    bool InFloor(int floor, engine::Vec3 p) const {
        // GetComponent hands back a single collider, so the whole component list is walked and
        // dynamic_cast picks out the boxes. Colliders on child objects, such as the carriage's
        // stop, are not looked at.
        for (const auto& c : view->GetFloorViewWithFloorID(floor)->itemGO->components())
            if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c.get()); box && box->bounds().Contains(p))
                return true;
        return false;
    }
    FactoryView* view = nullptr;
};

TEST_F(FactoryTemplatesTest, TheFactoryHasEveryChildTheViewBinds) {
    Transform* f = view->Trans;
    EXPECT_EQ(f->gameObject()->name(), "Factory_1(Clone)");
    EXPECT_EQ(f->position(), (engine::Vec3{0, 0, 0}));
    for (const char* name : {"Floor", "HorseLine", "OreLine", "FloorUnlock", "Carriage", "Melting pot", "Tramcar", "Tunnel"})
        EXPECT_NE(f->Find(name), nullptr) << name;
    On<engine::SplinePath>(f, "HorseLine");
    // The index is the floor number: the ingot path test pairs entry i with floor i.
    ASSERT_EQ(view->spComList.size(), 5u);
    for (engine::SplinePath* p : view->spComList) {
        ASSERT_NE(p, nullptr);
        EXPECT_GE(p->pointCount(), 2);
    }
    // Asserted before the loop because GetChild(i) needs five children. A sign's name has to equal
    // its position, since signs are reached by position here and by name in the buying tests.
    ASSERT_EQ(view->floorUnlock->childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        Transform* sign = view->floorUnlock->GetChild(i);
        EXPECT_EQ(sign->gameObject()->name(), std::to_string(i));
        On<engine::Text3D>(sign, "unlock-UI/capacity-4/imgBG/imgCoin/txtCoin");
        On<engine::Button>(sign, "unlock-UI/capacity-4/imgBG/btnUnlock");
    }
    ASSERT_NE(view->mine, nullptr);
    ASSERT_EQ(view->mine->childCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view->mine->GetChild(i)->gameObject()->name(), std::to_string(i));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(FactoryTemplatesTest, EveryFloorHasEveryPartItsViewBinds) {
    for (int i = 0; i < 5; ++i) {
        FloorView* floor = view->GetFloorViewWithFloorID(i);
        Transform* t = floor->Trans;
        SCOPED_TRACE(kKinds[i]);
        // Every floor has to hold all three belts although it shows one: Sword uses Belt1, Ring
        // uses Belt5 and the other kinds use Belt.
        for (const char* belt : {"Belt1", "Belt", "Belt5"}) On<engine::Animator>(t, belt);
        for (const char* p : {"SpawnPos", "EndPos", "EarnPos", "House/upgrade"}) EXPECT_NE(t->Find(p), nullptr) << p;
        On<engine::Animator>(t, "House/Weapons box");
        On<engine::Text3D>(t, "House/UI/imgBG/txtNum");
        On<engine::Image>(t, "House/UI/imgBG/imgProgress");
        On<engine::Text3D>(t, "House/Weapons box/capacity-5/imgBG/txtProgress");
        EXPECT_GE(floor->weaponList.size(), 3u);
        ASSERT_NE(floor->house, nullptr);
        // One house per tier, 0 to 3. Each needs its own Smoke, because the smoke moves to the new
        // house when an upgrade changes the tier.
        ASSERT_EQ(floor->house->childCount(), 4);
        for (int h = 0; h < 4; ++h) On<engine::ParticleEffect>(floor->house->GetChild(h), "Smoke");
        // Shop signs count tiers from 0, so Sword needs Sword-LV0 to Sword-LV3, whereas the weapon
        // templates run from LV1 to LV4.
        for (int tier = 0; tier < 4; ++tier) {
            Transform* sign = t->Find(std::string("House/ShopSign/") + kKinds[i] + "-LV" + std::to_string(tier));
            ASSERT_NE(sign, nullptr) << tier;
        }
        // Child order matters: the factory view tests read the animator that plays FloorShow from
        // child 0, so a new child must not be put in front of it.
        EXPECT_NE(t->GetChild(0)->gameObject()->GetComponent<engine::Animator>(), nullptr);
        EXPECT_EQ(t->gameObject()->layer(), engine::Layers::UpgradeBuild);
        auto* trigger = t->gameObject()->GetComponent<engine::BoxCollider>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger());
        // The carriage's stop: a direct child tagged "Floor" with a trigger.
        int stops = 0;
        for (Transform* c : t->children())
            if (c->gameObject()->CompareTag("Floor")) {
                ++stops;
                auto* box = c->gameObject()->GetComponent<engine::BoxCollider>();
                ASSERT_NE(box, nullptr);
                EXPECT_TRUE(box->isTrigger());
            }
        EXPECT_EQ(stops, 1);
        // The belt runs straight down -z, 4.3 units.
        engine::Vec3 run = floor->endPos->position() - floor->spawnPos->position();
        // At the 2 units a second that the floor view tests expect of a weapon, 4.3 units take
        // 2.15 seconds. z gets a tolerance for float rounding, while x must match exactly.
        EXPECT_NEAR(run.z, -4.3f, 1e-4);
        EXPECT_EQ(run.x, 0);
        EXPECT_NE(floor->disFX, nullptr);
    }
}

TEST_F(FactoryTemplatesTest, EveryWeaponTemplateExistsAndIsDrawn) {
    for (const char* kind : kKinds)
        for (int lv = 1; lv <= 4; ++lv) {
            const std::string name = std::string(kind) + "-LV" + std::to_string(lv);
            GameObject* w = engine::Instantiate("Prefab/Weapon/" + name);
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->name(), name + "(Clone)");
            EXPECT_EQ(w->tag(), "Weapon");
            std::vector<engine::MeshRenderer*> meshes;
            w->GetComponentsInChildren(meshes);
            EXPECT_GE(meshes.size(), 2u) << name;
        }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

TEST_F(FactoryTemplatesTest, IngotPathsEndInTheirOwnFloorAndTouchNoOther) {
    for (int i = 0; i < 5; ++i) {
        engine::SplinePath* path = view->spComList[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        // Ingots roll from the furnace end (fraction 1) toward fraction 0, inside floor i.
        EXPECT_TRUE(IngotTrigger(i).Contains(path->Evaluate(0.0)));
        EXPECT_FALSE(IngotTrigger(i).Contains(path->Evaluate(1.0)));
        // 401 samples at fractions 0, 0.0025 and so on up to 1, both ends included. InFloor tests
        // all box colliders on the other floor's object, not just its ingot trigger.
        for (int s = 0; s <= 400; ++s) {
            const engine::Vec3 p = path->Evaluate(s / 400.0);
            for (int other = 0; other < 5; ++other)
                if (other != i) {
                    // ASSERT ends the test at the first hit; with EXPECT, one misplaced path could
                    // report hundreds of neighbouring samples.
                    ASSERT_FALSE(InFloor(other, p)) << "sample " << s << " in floor " << other;
                }
        }
    }
}

TEST_F(FactoryTemplatesTest, TheCarriageRoadPassesEveryStopAndNoIngotTrigger) {
    engine::SplinePath* road = view->horseLine->gameObject()->GetComponent<engine::SplinePath>();
    // Flags are only ever raised: one of the 1001 road samples inside floor i's stop is enough,
    // and later samples outside it leave the flag set.
    bool reached[5] = {};
    for (int s = 0; s <= 1000; ++s) {
        const engine::Vec3 p = road->Evaluate(s / 1000.0);
        for (int i = 0; i < 5; ++i) {
            ASSERT_FALSE(InFloor(i, p)) << s;
            for (Transform* c : view->GetFloorViewWithFloorID(i)->Trans->children())
                if (c->gameObject()->CompareTag("Floor"))
                    reached[i] = reached[i] || c->gameObject()->GetComponent<engine::BoxCollider>()->bounds().Contains(p);
        }
    }
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(reached[i]) << i;
}

TEST_F(FactoryTemplatesTest, TheMainCameraFramesTheFactory) {
    GameObject* scene = engine::Instantiate("Scene/Main");
    ASSERT_NE(scene, nullptr);
    GameObject* camObject = scene->transform()->Find("Main Camera")->gameObject();
    EXPECT_EQ(camObject->tag(), "MainCamera");
    engine::Camera* cam = engine::Camera::main();
    ASSERT_NE(cam, nullptr);
    // Camera::main has to yield the scene's own camera, or the projection below would be tested on
    // another one.
    EXPECT_EQ(cam->gameObject(), camObject);
    EXPECT_TRUE(cam->orthographic());
    const engine::Vec3 at = camObject->transform()->position();
    EXPECT_FLOAT_EQ(at.y, 25.2f);
    EXPECT_TRUE(at.x >= -40 && at.x <= 1 && at.z >= -40 && at.z <= -11) << at.x << "," << at.z;
    // On a phone screen the first floor, where a new game starts, and its neighbour are in view.
    engine::Input::SetScreenSize({540, 960});
    // These floors stand at x 0 and -5. The limits are the pixels of the screen size just set, and
    // z > 0 asks for a point in front of the camera, which x and y alone cannot show.
    for (int i = 0; i < 2; ++i) {
        const engine::Vec3 s = cam->WorldToScreenPoint(view->GetFloorViewWithFloorID(i)->Trans->position());
        EXPECT_TRUE(s.x > 0 && s.x < 540 && s.y > 0 && s.y < 960 && s.z > 0) << i << ": " << s.x << "," << s.y;
    }
}

}  // namespace
