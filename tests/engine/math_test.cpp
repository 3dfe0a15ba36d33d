#include <gtest/gtest.h>

#include "engine/Math.h"

using engine::Vec3;

// Critically damped smoothing: most of the way in a smoothing time, settled within a few, never past
// the target, at about the same pace whatever the step.
TEST(MathTest, SmoothDampSettlesWithoutOvershootAtAnyStep) {
    for (float dt : {1.0f / 120, 1.0f / 60, 1.0f / 20}) {
        Vec3 at{0, 5, 0}, velocity{};
        const Vec3 target{10, 5, -4};
        float early = 0;
        for (float t = 0; t < 1.5f; t += dt) {
            at = engine::SmoothDamp(at, target, velocity, 0.2f, dt);
            ASSERT_LE(at.x, target.x) << dt;
            ASSERT_GE(at.z, target.z) << dt;
            EXPECT_FLOAT_EQ(at.y, 5);
            if (t < 0.2f) early = engine::Distance(at, target);
        }
        EXPECT_LT(early, 0.6f * engine::Distance({0, 5, 0}, target)) << dt;
        EXPECT_LT(engine::Distance(at, target), 0.01f) << dt;
    }
    Vec3 velocity{1, 0, 0};
    EXPECT_EQ(engine::SmoothDamp({1, 2, 3}, {4, 5, 6}, velocity, 0.2f, 0), (Vec3{1, 2, 3}));
}
