/*
 * Follows a floor's production from ingot to payment. Ingots entering the trigger raise a saved
 * count, a timer turns them one by one into weapons, the weapons ride the belt into the box, and
 * the coins in the box are paid at the next start. Tests set needTime and gain on the floor's info
 * after start-up, then step frames, because progress comes from stepped time. The ingot template
 * has to be added again after a Reset before ingots are drawn from the pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/LocalSave.h"
#include "model/FloorInfo.h"
#include "support/FactoryScene.h"

using engine::GameObject;
using test::FactoryScene;

namespace {

class FloorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        FactoryScene::Reset();
        AddIngotTemplate();
    }
    // Ingots as the furnace sends them: pooled, tagged "Ore", with a small collider.
    static void AddIngotTemplate() {
        engine::Resources::AddTemplate(
            "Prefab/Ore/Ingot1",
            {{"name", "Ingot1"},
             {"tag", "Ore"},
             {"components", {{{"type", "SphereCollider"}, {"radius", 0.2}, {"isTrigger", true}}}}});
    }
    // Saved floors, then start-up; returns the view of floor `id`.
    static FloorView* StartWith(const test::FactoryScene::Prefs& saved, int id) {
        // Replaces the state that SetUp prepared. The order counts: saved values first, then the
        // ingot template, then the start-up that builds the floors. The result is null when there
        // is no view, so a test may check it.
        FactoryScene::Reset(saved);
        AddIngotTemplate();
        FactoryView* view = FactoryScene::Start();
        return view ? view->GetFloorViewWithFloorID(id) : nullptr;
    }
    // Rolls `n` ingots into the floor's trigger, as at the end of their paths.
    static std::vector<GameObject*> Deliver(FloorView& floor, int n) {
        // Places each ingot before activating it, so that it first becomes active inside the
        // trigger. The single frame at the end lets the trigger report the contacts, so the count
        // is up to date on return.
        std::vector<GameObject*> ingots;
        for (int i = 0; i < n; ++i) {
            GameObject* ingot = InstantiateMgr::Instance().GetFromObjectPool("Ore", "Ingot1");
            ingot->transform()->SetPosition(floor.Trans->position() + engine::Vec3{0, 1, 3.6f});
            ingot->SetActive(true);
            ingots.push_back(ingot);
        }
        test::StepFrames(1);
        return ingots;
    }
    static int ActiveCount(const std::vector<engine::Transform*>& list) {
        int n = 0;
        // Reads each model's own flag, so a hidden parent does not change the count.
        for (auto* t : list) n += t->gameObject()->activeSelf();
        return n;
    }
};

TEST_F(FloorViewTest, IngotsAreCountedOnceAndGoBackToTheirPool) {
    FloorView* floor = StartWith({{"Floor_Sword", 1}}, 0);
    ASSERT_NE(floor, nullptr);
    floor->floorInfo()->needTime = 100;  // nothing is made during this test
    std::vector<GameObject*> ingots = Deliver(*floor, 2);
    EXPECT_EQ(floor->getnum(), 2);
    EXPECT_EQ(floor->txtNum->text(), "2");
    EXPECT_EQ(LocalSave::GetInt("Floor(Clone)_Sword_GetNum", -1), 2);
    for (GameObject* ingot : ingots) EXPECT_FALSE(ingot->activeSelf());
    // Further frames must not count the same ingots again.
    test::StepFrames(5);
    EXPECT_EQ(floor->getnum(), 2);

    // Something else entering the trigger is no ingot.
    GameObject* stray = engine::Scene::Current().CreateObject("Stray");
    stray->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
    // The same spot as the ingots, so that position cannot explain why this object is ignored; it
    // lacks the "Ore" tag.
    stray->transform()->SetPosition(floor->Trans->position() + engine::Vec3{0, 1, 3.6f});
    test::StepFrames(2);
    EXPECT_EQ(floor->getnum(), 2);
    EXPECT_TRUE(stray->activeSelf());
}

TEST_F(FloorViewTest, ProductionRunsWhileIngotsLastAndRestartsFromZero) {
    FloorView* floor = StartWith({{"Floor_Sword", 1}}, 0);
    test::StepFrames(10);
    // No ingots: empty bar, no smoke, the timer stays at 0.
    EXPECT_EQ(floor->curTime, 0);
    EXPECT_EQ(floor->imgProgress->fillAmount(), 0);
    ASSERT_NE(floor->smokeFX, nullptr);
    EXPECT_FALSE(floor->smokeFX->IsPlaying());

    floor->floorInfo()->needTime = 3;
    Deliver(*floor, 2);
    const double start = engine::Time::time();
    // The limit is in frames of 1/60 second: 400 frames are about 6.7 seconds, well beyond the 3
    // seconds one weapon needs.
    ASSERT_TRUE(test::StepUntil([&] { return floor->getnum() == 1; }, 400));
    EXPECT_NEAR(engine::Time::time() - start, 3.0, 0.05);
    EXPECT_TRUE(floor->smokeFX->IsPlaying());

    // An ingot arriving mid-way adds to the count and leaves the timer running.
    test::StepSeconds(1.5f);
    const float before = floor->curTime;
    Deliver(*floor, 1);
    EXPECT_EQ(floor->getnum(), 2);
    EXPECT_GT(floor->curTime, before);
    // The bar shows the share of the production time that has passed, with needTime at 3.
    EXPECT_NEAR(floor->imgProgress->fillAmount(), floor->curTime / 3, 1e-5);

    ASSERT_TRUE(test::StepUntil([&] { return floor->getnum() == 0; }, 800));
    // Three ingots at 3 seconds each make 9 seconds from the first delivery. Had the ingot added
    // mid-way restarted the timer, the total would be about 1.5 seconds longer.
    EXPECT_NEAR(engine::Time::time() - start, 9.0, 0.1);
    // The timer and the smoke are read one frame after the count reaches 0. The time left over
    // from the last weapon is dropped, as there is no ingot to spend it on.
    test::StepFrames(1);
    EXPECT_EQ(floor->curTime, 0);
    EXPECT_FALSE(floor->smokeFX->IsPlaying());
    EXPECT_EQ(LocalSave::GetInt("Floor(Clone)_Sword_GetNum", -1), 0);
}

// The time beyond each weapon counts toward the next, so the count made does not depend on the
// frame step; a frame longer than the production time makes the weapons due in it.
TEST_F(FloorViewTest, TheWeaponsMadeInAGivenTimeDoNotDependOnTheFrameStep) {
    for (float dt : {test::kFrame, 0.1f, 0.2f, 0.5f}) {
        SCOPED_TRACE(dt);
        FloorView* floor = StartWith({{"Floor_Sword", 1}}, 0);
        floor->floorInfo()->needTime = 0.3f;
        Deliver(*floor, 100);
        test::StepSeconds(6.0f, dt);  // 20 production times
        // 6 / 0.3 = 20 weapons from 100 ingots leave 80. At a step of 0.5, making one weapon per
        // frame and dropping the remainder would give 12 in 12 frames and leave 88.
        EXPECT_EQ(floor->getnum(), 80);
        // Clears the world so that the next frame step starts without this pass's objects.
        engine::ResetWorld();
    }
}

TEST_F(FloorViewTest, WeaponsRideTheBeltIntoTheBoxAndTheBoxIsPaidAtTheNextStart) {
    FloorView* floor = StartWith({{"Floor_Sword", 1}}, 0);
    floor->floorInfo()->needTime = 1;
    // The fraction shows that gains are cut, not rounded: each weapon puts 12 in the box, so three
    // make 36 rather than 39.
    floor->floorInfo()->gain = 12.9;
    Deliver(*floor, 3);

    // The first weapon leaves the spawn point after one second and rides at 2 units a second.
    ASSERT_TRUE(test::StepUntil([&] { return floor->getnum() == 2; }, 120));
    GameObject* weapon = engine::Scene::Current().FindByName("Sword-LV1(Clone)");
    ASSERT_NE(weapon, nullptr);
    ASSERT_TRUE(weapon->activeSelf());
    auto* mover = weapon->GetComponent<MoveProxy>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->moveSpeed, 2.0f);
    EXPECT_EQ(mover->moveDir, MoveDir::Down);
    EXPECT_EQ(mover->floorType, FloorType::Sword);
    EXPECT_EQ(mover->disFX, floor->disFX);
    EXPECT_EQ(weapon->transform()->localEulerAngles().x, 0);
    // On the frame it is made the weapon still stands at the spawn point, which makes z0 a clean
    // start for the distance below.
    EXPECT_NEAR(weapon->transform()->position().z, floor->spawnPos->position().z, 1e-4);
    const float z0 = weapon->transform()->position().z;
    test::StepFrames(30);
    // 30 frames are half a second, and at 2 units a second that is 1 unit toward -z.
    EXPECT_NEAR(z0 - weapon->transform()->position().z, 1.0f, 1e-3);

    // The third weapon is made at about 3 seconds and rides 4.3 units in 2.15 more, well within
    // the 600 frames, or 10 seconds.
    ASSERT_TRUE(test::StepUntil([&] { return floor->gainList.size() == 3; }, 600));
    EXPECT_EQ(floor->gainList, (std::vector<int32_t>{12, 12, 12}));
    EXPECT_EQ(floor->curCoin(), 36);
    EXPECT_EQ(floor->txtCoin->text(), "36");
    EXPECT_EQ(LocalSave::GetInt("TakeCoinSword", -1), 36);
    EXPECT_TRUE(floor->boxAnim->HasPlayed("BoxGet"));
    // A fourth model is needed to prove that models beyond the three weapons stay hidden.
    ASSERT_GE(floor->weaponList.size(), 4u);
    for (std::size_t i = 0; i < floor->weaponList.size(); ++i)
        EXPECT_EQ(floor->weaponList[i]->gameObject()->activeSelf(), i < 3) << i;
    // Back in their pool: no weapon is made for nothing.
    test::StepFrames(1);
    EXPECT_FALSE(weapon->activeSelf());
    EXPECT_EQ(InstantiateMgr::Instance().IdleCount("Sword-LV1"), 4u);  // four made for three weapons

    const double coins = CurrencyMgr::Instance().Coin();
    FloorView* again = FactoryScene::Restart()->GetFloorViewWithFloorID(0);
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + 36);
    EXPECT_EQ(LocalSave::GetInt("TakeCoinSword", -1), 0);
    EXPECT_TRUE(again->gainList.empty());
    EXPECT_EQ(ActiveCount(again->weaponList), 0);
    // Paying sets the saved amount to 0, so a second restart must not pay the same 36 again.
    FactoryScene::Restart();
    EXPECT_EQ(CurrencyMgr::Instance().Coin(), coins + 36);
}

TEST_F(FloorViewTest, ABoxFullerThanItsModelsShowsThemAllAndKeepsEveryEntry) {
    FloorView* floor = StartWith({{"Floor_Axe", 1}, {"Floor_Sword", 1}}, 1);
    const std::size_t models = floor->weaponList.size();
    // Three entries more than there are models. With 4 models that would be 7 entries and 35
    // coins, of which 4 are shown.
    std::vector<int32_t> many(models + 3, 5);
    FactoryViewMgr::Instance().SetWeaponBoxList(floor->Trans, many);
    EXPECT_EQ(floor->gainList.size(), models + 3);
    EXPECT_EQ(ActiveCount(floor->weaponList), static_cast<int>(models));
    EXPECT_EQ(floor->curCoin(), static_cast<int32_t>(5 * (models + 3)));
}

TEST_F(FloorViewTest, LevelsPickTheHouseSignAndWeaponOfTheirTier) {
    struct Case {
        int level, tier;
        const char* weapon;
    };
    // The tier is the level divided by 5, rounded down and held at 3: 4 gives 0, 5 gives 1, 19
    // gives 3, and 20 and 25 stay at 3. Weapon names count from 1, so tier 0 makes Shield-LV1.
    for (const Case c : {Case{1, 0, "Shield-LV1"}, Case{4, 0, "Shield-LV1"}, Case{5, 1, "Shield-LV2"},
                         Case{19, 3, "Shield-LV4"}, Case{20, 3, "Shield-LV4"}, Case{25, 3, "Shield-LV4"}}) {
        FloorView* floor = StartWith({{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"Floor_Shield", c.level}}, 2);
        ASSERT_NE(floor, nullptr) << c.level;
        EXPECT_EQ(floor->WeaponTemplateName(), c.weapon) << c.level;
        for (int i = 0; i < floor->house->childCount(); ++i)
            EXPECT_EQ(floor->house->GetChild(i)->gameObject()->activeSelf(), i == c.tier) << c.level << " house " << i;
        ASSERT_NE(floor->weapon, nullptr);
        // Here weapon is the shop sign, numbered by the tier itself, one lower than the weapon
        // template of the same tier.
        EXPECT_EQ(floor->weapon->gameObject()->name(), "Shield-LV" + std::to_string(c.tier)) << c.level;
        EXPECT_TRUE(floor->weapon->gameObject()->activeSelf());
        int signs = 0;
        for (engine::Transform* s : floor->Trans->Find("House/ShopSign")->children()) signs += s->gameObject()->activeSelf();
        EXPECT_EQ(signs, 1) << c.level;
    }
}

TEST_F(FloorViewTest, SmokeMovesToTheNewHouseWhenTheTierChanges) {
    FloorView* floor = StartWith({{"Floor_Sword", 4}}, 0);
    // Keeps the single ingot unused, so the floor is still producing when the upgrade comes and
    // smoke has to go on at the new house.
    floor->floorInfo()->needTime = 100;
    Deliver(*floor, 1);
    test::StepFrames(2);
    engine::ParticleEffect* old = floor->smokeFX;
    ASSERT_TRUE(old->IsPlaying());
    Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{int32_t{0}});
    // Level 4 to 5 moves from house 0 to house 1. The old effect has to be stopped as well as the
    // new one started, or smoke would go on at the house left behind.
    EXPECT_NE(floor->smokeFX, old);
    EXPECT_FALSE(old->IsPlaying());
    EXPECT_TRUE(floor->smokeFX->IsPlaying());
    EXPECT_EQ(floor->smokeFX->transform()->parent(), floor->house->GetChild(1));
}

TEST_F(FloorViewTest, EachKindLooksUpItsOwnBelt) {
    FactoryScene::Reset({{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"Floor_Shield", 1}, {"Floor_Dagger", 1}, {"Floor_Ring", 1}});
    FactoryView* view = FactoryScene::Start();
    // Indexed by floor number. The first and last kinds have a belt of their own, and the three
    // between them share one name.
    const char* belts[] = {"Belt1", "Belt", "Belt", "Belt", "Belt5"};
    for (int i = 0; i < 5; ++i) {
        FloorView* floor = view->GetFloorViewWithFloorID(i);
        ASSERT_NE(floor->beltAnim, nullptr);
        EXPECT_EQ(floor->beltAnim->gameObject()->name(), belts[i]) << i;
        // The belts that a floor does not use have to be switched off, not merely left out of
        // beltAnim.
        for (const char* name : {"Belt1", "Belt", "Belt5"})
            EXPECT_EQ(floor->Trans->Find(name)->gameObject()->activeSelf(), std::string(name) == belts[i]) << i << name;
        EXPECT_EQ(floor->itemGO->tag(), engine::EnumName(static_cast<FloorType>(i)));
    }
}

}  // namespace
