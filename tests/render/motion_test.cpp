#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/anim/Animator.h"
#include "engine/render/Motion.h"
#include "support/Scenario.h"

using namespace engine;
using namespace engine::render;

namespace {

// What the known animator states do to an object, at moments of their play.
TEST(MotionTest, KnownStatesMoveAndSettle) {
    struct Case {
        std::string state;
        bool runningFlag;
        float at;           // seconds into the state
        float scaleY;       // expected height factor
        float liftAtLeast;  // expected minimum rise
        bool settled;       // no motion at all
    };
    const std::vector<Case> cases = {
        {"FloorShow", false, 0.0f, 0.0f, 0, false},   // pops in from nothing
        {"FloorShow", false, 2.0f, 1.0f, 0, true},
        {"MinecarShow", false, 0.0f, 0.0f, 0, false},
        {"BoxGet", false, 0.175f, 0.78f, 0.1f, false},  // squashed and hopping at its middle
        {"BoxGet", false, 1.0f, 1.0f, 0, true},
        {"run", false, 0.125f, 1.0f, 0.07f, false},     // a step's highest point
        {"idle", true, 0.125f, 1.0f, 0.07f, false},     // a running flag walks whatever the state
        {"Unknown", false, 0.3f, 1.0f, 0, true},
    };
    for (const Case& c : cases) {
        ResetWorld();
        GameObject* o = Scene::Current().CreateObject("Animated");
        auto* anim = o->AddComponent<Animator>();
        anim->Play(c.state);
        anim->SetBool("isRunning", c.runningFlag);
        test::StepFrames(1, c.at);  // one frame as long as the moment
        Affine m = AnimatorMotion(*anim);
        EXPECT_NEAR(m.cy.Length(), c.scaleY, 0.02f) << c.state << " at " << c.at;
        EXPECT_GE(m.t.y, c.liftAtLeast - 1e-4f) << c.state << " at " << c.at;
        if (c.settled) {
            EXPECT_NEAR(m.t.Length(), 0, 1e-5f) << c.state;
            EXPECT_NEAR(m.cx.x, 1, 1e-5f) << c.state;
        }
    }
}

}  // namespace
