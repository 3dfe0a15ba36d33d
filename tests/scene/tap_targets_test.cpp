// The factory's tap targets against what the player sees: every visible part of every building,
// looked at along the camera's view, is tapped as that building; and the buy signs' buttons stay in
// front of the tap targets behind them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Layers.h"
#include "engine/Mesh.h"
#include "engine/physics/Physics.h"
#include "engine/physics/WorldShape.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "model/CurrencyMgr.h"
#include "scene/CameraMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/MineInfo.h"
#include "support/ChainScene.h"

using engine::Vec3;
using test::ChainScene;
using test::FactoryScene;

namespace {

struct Building {
    std::string name;
    engine::Transform* root;
    BuildType kind;
    int shaft;
};

class TapTargetsTest : public ::testing::Test {
protected:
    FactoryView* Start(const FactoryScene::Prefs& saved) {
        FactoryView* view = ChainScene::Start(saved);
        engine::GameObject* scene = engine::Instantiate("Scene/Main");
        cam = scene ? scene->transform()->Find("Main Camera")->gameObject()->GetComponent<engine::Camera>() : nullptr;
        forward = cam ? cam->transform()->rotation().Rotate({0, 0, 1}) : Vec3{};
        return view;
    }
    void TearDown() override { engine::ResetWorld(); }

    static std::vector<Building> Buildings(FactoryView* view) {
        std::vector<Building> all;
        for (const auto& [id, floor] : view->floorViewDic)
            all.push_back({floor->itemGO->tag() + " floor", floor->Trans, static_cast<BuildType>(id), 0});
        for (const auto& [index, shaft] : view->mineInfoDic)
            if (shaft->level() > 0) all.push_back({"shaft " + std::to_string(index), shaft->trans, BuildType::Mine, index});
        all.push_back({"minecar line", view->tramcar, BuildType::Minecar, 0});
        all.push_back({"furnace", view->melt, BuildType::Meltingfurnace, 0});
        all.push_back({"carriage", HorseMgr::Instance().carriage, BuildType::Carriage, 0});
        return all;
    }
    // Where a tap along the camera's view through `p` lands on the tap layer.
    engine::GameObject* TappedAt(Vec3 p) const {
        const engine::Ray ray{p - forward * 80, forward};
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(ray, CameraMgr::kRayDistance, engine::LayerMask(engine::Layers::UpgradeBuild), hit))
            return nullptr;
        return hit.gameObject();
    }
    static bool IsTheBuilding(const engine::GameObject* o, const Building& b) {
        if (!o || o->tag() != engine::EnumName(b.kind)) return false;
        return b.kind != BuildType::Mine || o->name() == std::to_string(b.shaft);
    }
    static const Building* BuildingOf(const engine::GameObject* o, const std::vector<Building>& all) {
        for (const Building& b : all)
            if (IsTheBuilding(o, b)) return &b;
        return nullptr;
    }
    // Whether one of the building's drawn parts (as the box around it) stands on the view ray in
    // front of `p`: then the player sees that building there, not the part behind it.
    bool HidesPoint(const Building& b, Vec3 p) const {
        std::vector<engine::MeshRenderer*> meshes;
        b.root->gameObject()->GetComponentsInChildren(meshes);
        const Vec3 from = p - forward * 80;
        for (const engine::MeshRenderer* m : meshes) {
            if (!m->visible()) continue;
            const engine::Transform* t = m->transform();
            const auto box = engine::WorldShape::Box(t->TransformPoint(m->offset()), t->rotation(),
                                                     engine::Scale(m->size(), t->lossyScale()) * 0.5f);
            float distance = 0;
            Vec3 normal;
            if (engine::RaycastShape(box, from, forward, 80, distance, normal) && distance < 80 - 0.05f) return true;
        }
        return false;
    }

    engine::Camera* cam = nullptr;
    Vec3 forward;
};

const FactoryScene::Prefs kNewGame = {{"Floor_Sword", 1}};
// Everything built and one level below the top: the biggest houses and furnace, arrows showing.
const FactoryScene::Prefs kLateGame = {
    {"Floor_Sword", 19}, {"Floor_Axe", 19}, {"Floor_Shield", 19}, {"Floor_Dagger", 19}, {"Floor_Ring", 19},
    {"Mine_0", 19},      {"Mine_1", 19},    {"Mine_2", 19},       {"Minecar", 19},      {"MeltingLevel", 19},
    {"Carriage", 19},    {"Coin", std::string("1000000000")}};

}  // namespace

TEST_F(TapTargetsTest, EveryVisiblePartOfEveryBuildingIsTappedAsThatBuilding) {
    for (const FactoryScene::Prefs* saved : {&kNewGame, &kLateGame}) {
        FactoryView* view = Start(*saved);
        ASSERT_NE(cam, nullptr);
        CurrencyMgr::Instance().SetCoin(CurrencyMgr::Instance().Coin());  // the arrows follow the coins
        const std::vector<Building> all = Buildings(view);
        int parts = 0;
        for (const Building& b : all) {
            SCOPED_TRACE(b.name);
            // Where the headless tap presses it, and the middle of every part drawn.
            EXPECT_TRUE(IsTheBuilding(TappedAt(b.root->position()), b)) << "its origin";
            std::vector<engine::MeshRenderer*> meshes;
            b.root->gameObject()->GetComponentsInChildren(meshes);
            for (const engine::MeshRenderer* m : meshes) {
                // The depot's gate on the road is the carriage's trigger: a tap target there would
                // meet the passing carriage.
                if (!m->visible() || m->transform()->Path().find("/Carriage/Gate") != std::string::npos) continue;
                const Vec3 middle = m->transform()->TransformPoint(m->offset());
                const engine::GameObject* tapped = TappedAt(middle);
                const Building* other = BuildingOf(tapped, all);
                EXPECT_TRUE(other == &b || (other && HidesPoint(*other, middle)))
                    << m->transform()->Path() << " is tapped as " << (tapped ? tapped->transform()->Path() : "nothing");
                ++parts;
            }
        }
        EXPECT_GT(parts, 60);
    }
}

// A sign's button is pressed, not the building behind it: the camera's ray meets the button first.
TEST_F(TapTargetsTest, TheBuySignsButtonsStandInFrontOfTheTapTargets) {
    for (const FactoryScene::Prefs* saved : {&kNewGame, &kLateGame}) {
        FactoryView* view = Start(*saved);
        std::vector<const engine::Button*> signs;
        for (const auto& [index, sign] : view->floorUnlockDic)
            if (sign->itemGO->activeInHierarchy()) signs.push_back(sign->btnUnlock);
        for (const auto& [index, shaft] : view->mineInfoDic)
            if (shaft->level() == 0) signs.push_back(shaft->btnUnlock);
        for (const engine::Button* button : signs) {
            SCOPED_TRACE(button->transform()->Path());
            const Vec3 at = button->transform()->position();
            engine::RaycastHit hit;
            ASSERT_TRUE(engine::Physics::Raycast({at - forward * 80, forward}, cam->farClipPlane(), cam->cullingMask(), hit));
            EXPECT_EQ(engine::EventSystem::ButtonOf(hit.gameObject()), button);
        }
        EXPECT_EQ(signs.size(), saved == &kNewGame ? 3u : 0u);
    }
}
