/*
 * Checks how cameras convert between world, viewport and screen positions, and which camera counts
 * as the main one. The mapping tests convert points in both directions and compare them, so an
 * error in one direction cannot hide behind the other. Results depend on the global screen size
 * until a camera gets its own pixel rectangle. The last test follows the camera list as objects
 * are tagged, disabled and destroyed.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

// Compares axis by axis, so a failure names the coordinate that is off. eps is in the unit of the
// points: pixels for screen positions, world units otherwise.
void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The portrait screen size is set for each test because one test changes it, and aspect and pixel
// positions follow from it.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
        Input::SetScreenSize({1080, 1920});
    }
    // The object gets no tag, so a camera made here is main only by being the first active one,
    // until a test tags another.
    static Camera* NewCamera(const std::string& name, Vec3 pos = {}, Vec3 euler = {}) {
        GameObject* o = Scene::Current().CreateObject(name);
        o->transform()->SetPosition(pos);
        o->transform()->SetLocalEulerAngles(euler);
        return o->AddComponent<Camera>();
    }
};

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeightAndAspectComesFromTheScreen) {
    Camera* cam = NewCamera("cam");
    cam->SetOrthographicSize(5);
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 1920.0f);
    // Half the height times the aspect: 5 * 0.5625 = 2.8125 world units.
    const float halfWidth = 5 * 1080.0f / 1920.0f;
    struct Case {
        Vec3 world, screen;
    };
    // The view is 10 units high on 1920 pixels, so one unit is 192 pixels. In the last case 2.5 up
    // adds 480 to the middle at 960, giving 1440. Screen z is the distance in front of the camera
    // and passes through unchanged.
    const Case cases[] = {
        {{0, 0, 10}, {540, 960, 10}},
        {{0, 5, 3}, {540, 1920, 3}},            // top edge
        {{0, -5, 3}, {540, 0, 3}},              // bottom edge (origin bottom left, y up)
        {{halfWidth, 0, 1}, {1080, 960, 1}},    // right edge
        {{-halfWidth / 2, 2.5f, 7}, {270, 1440, 7}},
    };
    for (const Case& c : cases) {
        ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 1e-2f);
        ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world, 1e-4f);
    }
    // A different screen changes the aspect, not the height seen.
    Input::SetScreenSize({1920, 1080});
    EXPECT_FLOAT_EQ(cam->aspect(), 1920.0f / 1080.0f);
    ExpectNear(cam->WorldToScreenPoint({0, 5, 1}), {960, 1080, 1}, 1e-2f);
    // A camera drawing into part of the screen maps into that part.
    cam->SetPixelRect({100, 50, 400, 200});
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    ExpectNear(cam->WorldToScreenPoint({0, 0, 1}), {300, 150, 1}, 1e-3f);
    ExpectNear(cam->WorldToViewportPoint({10, 5, 1}), {1, 1, 1}, 1e-5f);
    cam->UseFullScreen();
    EXPECT_EQ(cam->pixelRect(), (PixelRect{0, 0, 1920, 1080}));
}

// The factory camera looks down at the floors at an angle; taps on the screen must land on the
// world point drawn under them, both ways round.
TEST_F(CameraTest, TurnedCamerasMapWorldAndScreenBothWays) {
    struct Case {
        const char* name;
        bool orthographic;
        Vec3 pos, euler;
    };
    const Case cases[] = {
        {"factory, orthographic", true, {-10, 12, -14}, {35, 20, 0}},
        {"rolled", true, {3, 0, -10}, {0, 0, 30}},
        {"perspective", false, {0, 8, -12}, {30, -15, 0}},
    };
    const Vec3 points[] = {{0, 0, 0}, {-20, 0, 0}, {-5, 3, 2}, {4, -1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = NewCamera(c.name, c.pos, c.euler);
        cam->SetOrthographic(c.orthographic);
        cam->SetOrthographicSize(9);
        for (Vec3 p : points) {
            // The depth in s.z has to be kept, since ScreenToWorldPoint needs it to find the way
            // back to p.
            Vec3 s = cam->WorldToScreenPoint(p);
            EXPECT_GT(s.z, 0) << "in front of the camera";
            ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f);
            // The ray through that pixel passes through the point.
            Ray ray = cam->ScreenPointToRay({s.x, s.y});
            Vec3 dir = ray.direction.Normalized();
            Vec3 toPoint = p - ray.origin;
            // Takes away the part of toPoint that runs along the ray; the length left over is the
            // distance from the point to the ray's line.
            Vec3 off = toPoint - dir * Dot(toPoint, dir);
            EXPECT_LT(off.Length(), 1e-3f);
            // The distance alone would also accept a ray pointing away from the point; this
            // requires the point to lie ahead.
            EXPECT_GT(Dot(toPoint, dir), 0);
        }
        // Orthographic rays all run along the view; the origin is on the near plane.
        if (c.orthographic) {
            Ray corner = cam->ScreenPointToRay({0, 0});
            ExpectNear(corner.direction.Normalized(), cam->transform()->forward(), 1e-5f);
            EXPECT_NEAR(Dot(corner.origin - c.pos, cam->transform()->forward()), cam->nearClipPlane(), 1e-4f);
        }
        Scene::Current().Destroy(cam->gameObject());
        // Destruction takes effect during a frame step, so the old camera is gone before the next
        // case makes its own.
        test::StepFrames(1);
    }
}

TEST_F(CameraTest, MainIsTheActiveTaggedCameraElseTheFirstActive) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = NewCamera("UICamera");
    ui->SetCullingMask(LayerMask(Layers::UI));
    Camera* factory = NewCamera("Main Camera");
    // No camera is tagged yet, so the one created first wins, whatever its name or culling mask.
    EXPECT_EQ(Camera::main(), ui);
    factory->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), factory);
    factory->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), ui);
    // Both conditions are tested here: the factory's object is inactive and the UI camera
    // component is disabled, so neither qualifies.
    ui->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    factory->gameObject()->SetActive(true);
    EXPECT_EQ(Camera::main(), factory);
    EXPECT_EQ(factory->cullingMask(), kAllLayers);
    EXPECT_EQ(ui->cullingMask(), LayerMask(Layers::UI));

    // The list keeps disabled cameras: ui is still disabled and is counted.
    ASSERT_EQ(Camera::allCameras().size(), 2u);
    Scene::Current().Destroy(factory->gameObject());
    test::StepFrames(1);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::main(), nullptr);
    ResetWorld();
    EXPECT_TRUE(Camera::allCameras().empty());
}

}  // namespace
