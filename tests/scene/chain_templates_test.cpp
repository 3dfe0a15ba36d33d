// The raw material chain's templates: every child path its controllers bind exists, every template
// builds without a complaint, and the pooled pieces carry the tags the triggers look for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BuiltinComponents.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "engine/ui/UiComponents.h"
#include "scene/FloorView.h"
#include "scene/HorseInfo.h"
#include "support/ChainScene.h"
#include "support/Scenario.h"

using engine::GameObject;
using engine::Transform;

namespace {

// Builds the templates from the source assets and checks what the controllers rely on: child paths
// and order, components, tags and starting states. SetUp gives every test an empty world with the
// component types registered, Build makes one object and checks the log, and the two Expect
// helpers look below it. The last two tests go beyond single templates: one steps an idle horse
// through its waits, the other measures on the assembled factory where the paths of carts and
// carriage enter the stop triggers.
class ChainTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        // The component types are registered before any template is built, since the templates are
        // made up of them.
        engine::RegisterBuiltinComponents();
        engine::RegisterUiComponents();
    }

    static GameObject* Build(const std::string& path) {
        GameObject* o = engine::Instantiate(path);
        EXPECT_NE(o, nullptr) << path;
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u) << path;
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u) << path;
        return o;
    }

    static void ExpectPaths(const GameObject* o, const std::vector<std::string>& paths) {
        // Each missing path is reported without stopping, so one run lists everything a template
        // lacks.
        for (const auto& p : paths) EXPECT_NE(o->transform()->Find(p), nullptr) << o->name() << " lacks " << p;
    }

    template <class T>
    static void ExpectComponent(const GameObject* o, const std::string& path) {
        // An empty path means the object itself. The component must sit exactly on the object
        // found, as its children are not searched.
        const Transform* t = path.empty() ? o->transform() : o->transform()->Find(path);
        ASSERT_NE(t, nullptr) << path;
        EXPECT_NE(t->gameObject()->GetComponent<T>(), nullptr) << o->name() << "/" << path;
    }
};

TEST_F(ChainTemplatesTest, ShaftsCarryTheMinerTheBuySignAndTheirIndexNames) {
    GameObject* tunnel = Build("Prefab/Mine/Tunnel");
    ASSERT_EQ(tunnel->transform()->childCount() >= 3, true);
    for (int i = 0; i < 3; ++i) {
        // Shafts are fetched by position and then checked by name, so the order of the children
        // matters: the child at position 1 has to be called "1".
        GameObject* shaft = tunnel->transform()->GetChild(i)->gameObject();
        // The camera reads the shaft index from the name and the building kind from the tag.
        EXPECT_EQ(shaft->name(), std::to_string(i));
        EXPECT_EQ(shaft->tag(), "Mine");
        EXPECT_EQ(shaft->layer(), 8);
        ExpectComponent<engine::BoxCollider>(shaft, "");
        ExpectPaths(shaft, {"Miners", "Sparks", "WorkPos", "OutPos", "Wood", "upgrade", "capacity-4"});
        ExpectComponent<engine::Animator>(shaft, "Miners");
        ExpectComponent<engine::ParticleEffect>(shaft, "Sparks");
        ExpectComponent<engine::Text3D>(shaft, "capacity-4/imgBG/imgProgressBG/txtProgress (1)");
        ExpectComponent<engine::Button>(shaft, "capacity-4/imgBG/imgProgressBG (1)");
        ExpectComponent<engine::BoxCollider>(shaft, "capacity-4/imgBG/imgProgressBG (1)");  // tapped through it
        // The load hangs under the part of the figure that carries the first box collider.
        auto* body = shaft->transform()->Find("Miners")->gameObject()->GetComponentInChildren<engine::BoxCollider>(true);
        ASSERT_NE(body, nullptr);
        // Gem is looked up below whichever part holds that collider, so moving the collider to
        // another part of the figure breaks the load even if Gem stays where it is.
        Transform* gem = body->transform()->Find("Gem");
        ASSERT_NE(gem, nullptr);
        EXPECT_GT(gem->childCount(), 0);
        // The buy sign and the upgrade mark start switched off. Find still reaches them, because
        // it does not skip inactive children.
        EXPECT_FALSE(shaft->transform()->Find("capacity-4")->gameObject()->activeSelf());
        EXPECT_FALSE(shaft->transform()->Find("upgrade")->gameObject()->activeSelf());
    }
}

TEST_F(ChainTemplatesTest, TheMinecarLineHasFourHiddenSlotsEachWithItsLineOnTheRails) {
    GameObject* line = Build("Prefab/Minecar/Tramcar");
    EXPECT_EQ(line->tag(), "Minecar");
    // Positions 0 to 3 are the cart slots, and the upgrade object needs at least one more place
    // after them.
    ASSERT_GE(line->transform()->childCount(), 5);
    for (int i = 0; i < 4; ++i) {
        GameObject* slot = line->transform()->GetChild(i)->gameObject();
        EXPECT_FALSE(slot->activeSelf()) << "slot " << i;
        ExpectPaths(slot, {"Tramcar/Gem", "capacity"});
        ExpectComponent<engine::Animator>(slot, "Tramcar");
        ExpectComponent<engine::Image>(slot, "capacity/imgBG/imgProgressBG/imgProgress");
        ExpectComponent<engine::Text3D>(slot, "capacity/imgBG/txtProgress");
        auto* follower = slot->transform()->Find("Tramcar")->gameObject()->GetComponent<engine::SplineFollower>();
        ASSERT_NE(follower, nullptr);
        ASSERT_NE(follower->spline(), nullptr) << "slot " << i << " follows no path";
        // The follower has to use the line of its own slot. A slot copied from its neighbour with
        // the old reference left in would have a path but share it with the other cart.
        EXPECT_EQ(follower->spline()->gameObject(), slot->transform()->Find("Line")->gameObject());
        // One line per cart: a loading point one cart length behind the previous cart's.
        if (i > 0) {
            const auto* before = line->transform()->GetChild(i - 1)->Find("Tramcar")->gameObject()->GetComponent<engine::SplineFollower>();
            // Loading points are compared by x at the path's far end: if one cart loads at x =
            // 2.0, the next must load beyond 3.1, or the waiting carts would overlap.
            EXPECT_GT(follower->spline()->Evaluate(1.0).x - before->spline()->Evaluate(1.0).x, 1.1f) << i;
        }
        // Carts wait at the loading point, the path's far end, and roll toward its start.
        EXPECT_EQ(follower->direction(), engine::SplineDirection::Backward);
        // Starting at 1 and moving backward belong together: the fraction falls toward 0 as the
        // cart rolls, which is also the direction in which the stops are searched for in the
        // factory test below.
        EXPECT_EQ(follower->percent(), 1.0);
        Transform* car = slot->transform()->Find("Tramcar");
        ASSERT_GE(car->childCount(), 4);
        // The first three children are addressed by position, so the load may not be among them.
        // With at least four children, Gem can come fourth at the earliest.
        for (int b = 0; b < 3; ++b) EXPECT_NE(car->GetChild(b)->gameObject()->name(), "Gem");
    }
    // An upgrade object placed earlier would push a slot out of its position: at 2, it would
    // itself be taken for the third cart.
    EXPECT_EQ(line->transform()->Find("upgrade")->GetSiblingIndex() >= 4, true);
}

TEST_F(ChainTemplatesTest, TheFurnaceHasIntakePointsBodiesWithSmokeAndTheStopTrigger) {
    GameObject* furnace = Build("Prefab/Furnace/MeltingPot");
    EXPECT_EQ(furnace->tag(), "Meltingfurnace");
    ExpectPaths(furnace, {"Melt", "InPos", "EndPos"});
    EXPECT_GE(furnace->transform()->Find("InPos")->childCount(), 2);
    // Ore slides toward -z from every intake point to the end point.
    const float endZ = furnace->transform()->Find("EndPos")->position().z;
    // The half unit leaves the ore a real distance to slide: with the end point at z = -1, every
    // intake point has to lie above -0.5.
    for (Transform* in : furnace->transform()->Find("InPos")->children()) EXPECT_GT(in->position().z, endZ + 0.5f);
    GameObject* slot = furnace->transform()->Find("Melt")->GetChild(0)->gameObject();
    ExpectPaths(slot, {"Level", "SpawnPos", "upgrade"});
    ExpectComponent<engine::Text3D>(slot, "UI/imgBG/txtNum");
    ExpectComponent<engine::Image>(slot, "UI/imgBG/imgProgress");
    // One body per five levels up to the highest level, each with its own smoke.
    Transform* bodies = slot->transform()->Find("Level");
    // This comes to 5. Counting bodies from 0 in steps of five levels, level 20 falls on number 4,
    // which is the fifth body.
    EXPECT_GE(bodies->childCount(), 20 / 5 + 1);
    for (Transform* body : bodies->children()) ExpectComponent<engine::ParticleEffect>(body->gameObject(), "Smoke");
    bool stop = false;
    // Tag and collider must be on the same direct child; a tagged object with its collider further
    // down does not count.
    for (auto* c : furnace->transform()->children())
        stop = stop || (c->gameObject()->CompareTag("Send") && c->gameObject()->GetComponent<engine::BoxCollider>());
    EXPECT_TRUE(stop) << "no \"Send\" trigger for the minecars";
}

TEST_F(ChainTemplatesTest, PooledPiecesAndTheCarriage) {
    // Instantiating adds "(Clone)" to the template's name, so the third ore has to come out as
    // exactly "Ore3(Clone)".
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(Build("Prefab/RowOre/Ore" + std::to_string(i))->name(), "Ore" + std::to_string(i) + "(Clone)");
    for (int i = 1; i <= 2; ++i) {
        GameObject* ingot = Build("Prefab/Ore/Ingot" + std::to_string(i));
        // The floors take arriving ingots by this tag through a trigger.
        EXPECT_EQ(ingot->tag(), "Ore");
        ExpectComponent<engine::BoxCollider>(ingot, "");
    }
    // Nothing is looked up below the coin; Build already fails if the template is missing or logs
    // a complaint.
    Build("Prefab/Coin/Coin");

    GameObject* horse = Build("Prefab/Horse/Horse");
    ExpectComponent<engine::Animator>(horse, "");
    ExpectComponent<engine::BoxCollider>(horse, "");
    ExpectPaths(horse, {"BoxPos", "capacity-1"});
    ExpectComponent<engine::Image>(horse, "capacity-1/imgBG/imgProgressBG/imgProgress");
    ExpectComponent<engine::Text3D>(horse, "capacity-1/imgBG/txtProgress");
    // The boxes are numbered from 1 in their names, unlike the shafts, whose names start at 0.
    for (int b = 1; b <= 3; ++b) {
        const std::string box = "box/Weapon" + std::to_string(b);
        ExpectComponent<engine::Animator>(horse, box);
        ExpectPaths(horse, {box + "/Weapon", box + "/Coin"});
        // A pile without pieces would leave the box with no cargo to show.
        EXPECT_GT(horse->transform()->Find(box + "/Weapon")->childCount(), 0);
    }

    GameObject* depot = Build("Prefab/Horse/Depot");
    // The depot bears the tag "Carriage", and the factory test below finds its gate by that tag.
    EXPECT_EQ(depot->tag(), "Carriage");
    ExpectPaths(depot, {"upgrade", "MovePos", "EarnPos"});
}

TEST_F(ChainTemplatesTest, AnIdleHorseEatsAfterAWholeNumberOfSecondsFromEightToFourteen) {
    GameObject* horse = Build("Prefab/Horse/Horse");
    HorseInfo idle(horse);
    for (int round = 0; round < 3; ++round) {
        // The wait is copied before any stepping, so the measured time is held against the one in
        // force when the round began.
        const float wait = idle.waitTime;
        EXPECT_GE(wait, 8.0f);
        EXPECT_LE(wait, 14.0f);
        // Casting to int and back drops any fraction, so a wait of 9.4 would come back as 9 and
        // fail.
        EXPECT_EQ(wait, static_cast<float>(static_cast<int>(wait)));
        const std::size_t before = idle.anim->triggersSet().size();
        int frames = 0;
        // A growing count of triggers marks the meal, because a trigger may still be set from the
        // round before. The limit of 1200 frames is twenty seconds, well past the longest wait, so
        // a horse that never eats ends the loop and fails the time check.
        while (idle.anim->triggersSet().size() == before && frames < 20 * 60) {
            test::StepFrames(1);
            // The test calls Update itself, after the step, so that each call sees the time of the
            // frame just run.
            idle.Update();
            ++frames;
        }
        // Two frames of slack are allowed: a wait of 9 seconds is 540 frames, give or take two.
        EXPECT_NEAR(frames / 60.0f, wait, 2.0f / 60.0f);
        // The clock has to restart from zero, or the next round would measure too short a wait.
        EXPECT_EQ(idle.curTime, 0.0f);
    }
    EXPECT_TRUE(idle.anim->GetTrigger("eat"));
}

// The chain's places in the factory: the carts' path runs through the furnace's stop trigger
// after the loading point, and the carriage road meets the depot's gate before any floor's stop.
TEST_F(ChainTemplatesTest, TheFactoryPlacesTheStopsWhereTheCartsAndTheCarriagePass) {
    // All five floors are opened so that the loop over the floors below has a stop to measure for
    // each.
    FactoryView* view = test::ChainScene::Start(
        {{"Floor_Sword", 1}, {"Floor_Axe", 1}, {"Floor_Shield", 1}, {"Floor_Dagger", 1}, {"Floor_Ring", 1}}, false);
    ASSERT_NE(view, nullptr);
    auto tagged = [](engine::Transform* root, const char* tag) {
        std::vector<engine::Bounds> out;
        std::vector<engine::BoxCollider*> boxes;
        // Inactive objects are searched too, so a trigger under a part that is switched off is
        // still found.
        root->gameObject()->GetComponentsInChildren<engine::BoxCollider>(boxes, true);
        for (auto* b : boxes)
            if (b->gameObject()->CompareTag(tag) && b->isTrigger()) out.push_back(b->bounds());
        return out;
    };
    // The first fraction, walking from the far end (1) toward 0, at which a point lies in one of the boxes.
    auto firstHit = [](const engine::SplinePath* path, const std::vector<engine::Bounds>& boxes) {
        // The path is sampled in steps of a thousandth, 1.0, 0.999, 0.998 and so on. The first hit
        // is the one a vehicle meets first, as both routes run from 1 down to 0.
        for (int s = 1000; s >= 0; --s)
            for (const auto& b : boxes)
                if (b.Contains(path->Evaluate(s / 1000.0))) return s / 1000.0;
        // A miss gives a value below every real fraction, so the checks for more than 0 fail on
        // it.
        return -1.0;
    };

    const auto send = tagged(view->melt, "Send");
    ASSERT_EQ(send.size(), 1u);
    for (int i = 0; i < 4; ++i) {
        const engine::SplinePath* carts =
            view->tramcar->GetChild(i)->Find("Line")->gameObject()->GetComponent<engine::SplinePath>();
        const double stop = firstHit(carts, send);
        EXPECT_GT(stop, 0.0) << "cart " << i << "'s line misses the furnace's stop";
        // A first hit at 0.97 would mean that the stop reaches almost to where the cart is loaded,
        // and it would be halted before it had properly set off.
        EXPECT_LT(stop, 0.95) << "the stop must not catch cart " << i << " at the loading point";
    }

    const engine::SplinePath* road = view->horseLine->gameObject()->GetComponent<engine::SplinePath>();
    const auto gate = tagged(view->Trans->Find("Carriage"), "Carriage");
    ASSERT_EQ(gate.size(), 1u);
    const double depot = firstHit(road, gate);
    // The floors are compared with this value, so a missed gate ends the test here.
    ASSERT_GT(depot, 0.0) << "the road misses the depot's gate";
    for (auto& [id, floor] : view->floorViewDic) {
        const double at = firstHit(road, tagged(floor->Trans, "Floor"));
        // This check cannot be dropped in favour of the next one: a floor whose stop misses the
        // road gives -1, which would pass as less than the depot's fraction.
        EXPECT_GT(at, 0.0) << id;
        // A smaller fraction lies further along the drive: with the gate at 0.9, a floor at 0.6 is
        // reached after the depot, as it should be.
        EXPECT_LT(at, depot) << "floor " << id << " comes before the depot";
    }
    // The idle horses beside the depot stand clear of the road's stops.
    for (const auto& p : HorseMgr::Instance().spawnPos)
        for (const auto& b : gate) EXPECT_FALSE(b.Contains(p));
}

}  // namespace
