// The camera controller stepped in the real frame loop: pans from the press, bounds, smoothing,
// taps on buildings (and what cancels them), the two-finger zoom, the wheel, and presses that start
// over the interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "scene/CameraMgr.h"
#include "support/Scenario.h"

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

namespace {

// Steps the controller first in every frame, as the main loop does.
class CameraDriver : public engine::Behaviour {
public:
    void Update() override { CameraMgr::Instance().OnUpdate(); }
};

class CameraMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        Input::SetScreenSize({540, 960});
        engine::Scene::Current().CreateObject("CameraDriver")->AddComponent<CameraDriver>();
        ASSERT_NE(engine::Instantiate("Scene/Main"), nullptr);
        CameraMgr::Instance().Init();
        ASSERT_NE(CameraMgr::Instance().cam, nullptr);
        home = Cam().transform()->position();
        CameraMgr::openUpgrade.Set([this](BuildType kind, int32_t index) { opened.push_back({kind, index}); });
    }

    static CameraMgr& Mgr() { return CameraMgr::Instance(); }
    static engine::Camera& Cam() { return *Mgr().cam; }

    // A building on the tap layer: a box of `size` standing on the ground at `at`.
    static engine::GameObject* Building(const std::string& name, const std::string& tag, Vec3 at,
                                        Vec3 size = {2, 2, 2}) {
        engine::GameObject* o = engine::Scene::Current().CreateObject(name);
        o->SetTag(tag);
        o->SetLayer(engine::Layers::UpgradeBuild);
        o->transform()->SetPosition(at);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetCenter({0, size.y / 2, 0});
        return o;
    }
    static Vec2 OnScreen(const engine::GameObject* o) {
        const Vec3 s = Cam().WorldToScreenPoint(o->transform()->position() + Vec3{0, 1, 0});
        return {s.x, s.y};
    }
    static void Pointer(Input::PointerAction a, Vec2 p) {
        Input::QueuePointer(a, p);
        test::StepFrames(1);
    }
    // Press at `from`, move to `to` over `steps` frames, release there.
    static void Drag(Vec2 from, Vec2 to, int steps = 5) {
        Pointer(Input::PointerAction::Down, from);
        for (int i = 1; i <= steps; ++i)
            Pointer(Input::PointerAction::Move, from + (to - from) * (static_cast<float>(i) / steps));
        Pointer(Input::PointerAction::Up, to);
    }
    static void Touch(int finger, TouchPhase phase, Vec2 p) { Input::QueueTouch(finger, phase, p); }
    // Puts the camera back where it started, at rest, so screen points taken at the start hold.
    void StandStill() {
        Mgr().targetPos = home;
        Mgr().velocity = {};
        Cam().transform()->SetPosition(home);
    }

    std::vector<std::pair<BuildType, int32_t>> opened;
    Vec3 home;
};

}  // namespace

// A 100-pixel drag straight up on a 1000 × 2000 screen moves the target along the ground's
// diagonal axes, opposite to the drag; the camera glides after it and keeps its height.
TEST_F(CameraMgrTest, ADragPansTheTargetFromThePressAndTheCameraGlidesAfterIt) {
    Input::SetScreenSize({1000, 2000});
    const Vec3 start = Cam().transform()->position();
    EXPECT_EQ(Mgr().targetPos, start);
    Pointer(Input::PointerAction::Down, {500, 500});
    Pointer(Input::PointerAction::Move, {500, 600});
    EXPECT_EQ(Mgr().lastPos, start);
    EXPECT_NEAR(Mgr().targetPos.x - start.x, -1.0607f, 1e-3);
    EXPECT_NEAR(Mgr().targetPos.z - start.z, -0.5303f, 1e-3);
    EXPECT_EQ(Mgr().targetPos.y, start.y);
    // Moving back toward the press moves the target back: the offset is taken from the press.
    Pointer(Input::PointerAction::Move, {500, 550});
    EXPECT_NEAR(Mgr().targetPos.x - start.x, -0.5303f, 1e-3);
    Pointer(Input::PointerAction::Up, {500, 550});
    const Vec3 target = Mgr().targetPos;
    const Vec3 moving = Cam().transform()->position();
    EXPECT_NE(moving, start);
    EXPECT_GT(engine::Distance(moving, target), 0.01f);
    // Critically damped: it settles within about a second and never passes the target.
    test::StepFrames(60);
    const Vec3 settled = Cam().transform()->position();
    EXPECT_LT(engine::Distance(settled, target), 0.01f);
    EXPECT_GE(settled.x, target.x - 1e-4f);
    EXPECT_FLOAT_EQ(settled.y, start.y);
    // A second drag starts from where the target was left.
    Pointer(Input::PointerAction::Down, {100, 100});
    EXPECT_EQ(Mgr().lastPos, target);
    Pointer(Input::PointerAction::Up, {100, 100});
}

TEST_F(CameraMgrTest, DraggingPastABoundStopsOnItAndDraggingBackLeavesItAtOnce) {
    Mgr().targetPos = {-35, 25.2f, -13};
    // Straight right: x falls and z rises, past both bounds.
    Pointer(Input::PointerAction::Down, {10, 480});
    Pointer(Input::PointerAction::Move, {530, 480});
    EXPECT_FLOAT_EQ(Mgr().targetPos.x, Mgr().minX);
    EXPECT_FLOAT_EQ(Mgr().targetPos.z, Mgr().maxZ);
    // The offset is taken from the press, so coming back leaves the bounds at once.
    Pointer(Input::PointerAction::Move, {110, 480});
    EXPECT_NEAR(Mgr().targetPos.x, -35 - 100 * std::sqrt(0.5f) / 540 * 15, 1e-4);
    EXPECT_NEAR(Mgr().targetPos.z, -13 + 100 * std::sqrt(0.5f) / 960 * 15, 1e-4);
    Pointer(Input::PointerAction::Up, {110, 480});
}

// A tap is a release on the building that was pressed, within 20 pixels of the press. The tag
// names the kind; a mine shaft's name is its index.
TEST_F(CameraMgrTest, TapsOpenThePanelOfTheBuildingPressedAndReleasedOn) {
    engine::GameObject* floor = Building("Floor(Clone)", "Axe", {-2, 0, 2});
    engine::GameObject* shaft = Building("2", "Mine", {4, 0, 2});
    const Vec2 onFloor = OnScreen(floor), onShaft = OnScreen(shaft);
    struct Case {
        const char* what;
        Vec2 press, release;
        std::vector<std::pair<BuildType, int32_t>> opened;
    } cases[] = {
        {"a tap on the floor", onFloor, onFloor, {{BuildType::Axe, 0}}},
        {"a tap on the shaft", onShaft, onShaft, {{BuildType::Mine, 2}}},
        {"15 pixels of drag", onFloor, onFloor + Vec2{9, 12}, {{BuildType::Axe, 0}}},
        {"25 pixels of drag", onFloor, onFloor + Vec2{15, 20}, {}},
        {"pressed on one, released on another", onFloor, onShaft, {}},
        {"pressed on nothing, released on the floor", {20, 900}, onFloor, {}},
    };
    for (const Case& c : cases) {
        opened.clear();
        StandStill();
        Drag(c.press, c.release, 3);
        EXPECT_EQ(opened, c.opened) << c.what;
        EXPECT_EQ(Mgr().hitTF, nullptr) << c.what;
    }
    // Back and forth: 25 pixels away and back again is no tap any more.
    opened.clear();
    StandStill();
    Pointer(Input::PointerAction::Down, onFloor);
    Pointer(Input::PointerAction::Move, onFloor + Vec2{25, 0});
    Pointer(Input::PointerAction::Move, onFloor);
    Pointer(Input::PointerAction::Up, onFloor);
    EXPECT_TRUE(opened.empty());
}

TEST_F(CameraMgrTest, ABuildingWhoseTagOrNameIsNoBuildingIsReportedNotOpened) {
    engine::GameObject* odd = Building("Shed", "Shed", {-2, 0, 2});
    engine::GameObject* shaft = Building("left", "Mine", {4, 0, 2});
    for (engine::GameObject* o : {odd, shaft}) {
        Drag(OnScreen(o), OnScreen(o), 1);
        EXPECT_TRUE(opened.empty()) << o->name();
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 2u);
}

// The interface covers the scene: a press on it (or on a sign's button out in the scene) neither
// pans nor picks, and its release taps nothing.
TEST_F(CameraMgrTest, PressesThatStartOverTheInterfaceNeitherPanNorPick) {
    engine::GameObject* floor = Building("Floor(Clone)", "Sword", {-2, 0, 2});
    const Vec2 onFloor = OnScreen(floor);
    engine::GameObject* canvas = engine::Scene::Current().CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = engine::Scene::Current().CreateObject("Panel", canvas->transform());
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({1080, 400});
    rect->SetAnchoredPosition({0, -760});  // the bottom of the screen, below the floor
    panel->AddComponent<engine::Image>();
    const Vec2 onPanel{270, 60};
    ASSERT_LT(onPanel.y, onFloor.y);

    const Vec3 target = Mgr().targetPos;
    Drag(onPanel, onPanel + Vec2{200, 0});
    EXPECT_EQ(Mgr().targetPos, target);
    EXPECT_FALSE(Mgr().canMove);
    Drag(onPanel, onFloor);  // released on the floor: still no tap
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Mgr().targetPos, target);
    // Released over the interface, a press on the floor taps nothing either.
    Drag(onFloor, onPanel, 1);
    EXPECT_TRUE(opened.empty());

    // A button on a sign in front of the floor.
    StandStill();
    engine::GameObject* sign = engine::Scene::Current().CreateObject("btnUnlock", floor->transform());
    sign->transform()->SetLocalPosition({0, 1, 0});
    sign->AddComponent<engine::BoxCollider>()->SetSize({3, 3, 3});
    sign->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    sign->AddComponent<engine::Button>();
    Drag(onFloor, onFloor + Vec2{60, 0});
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Mgr().targetPos, home);
}

// Two fingers zoom: spreading shrinks the orthographic size, pinching or keeping the distance grows
// it; the first moving frame only records the fingers, still fingers forget them, and a step that
// starts inside the bounds may end a little past them.
TEST_F(CameraMgrTest, TwoFingersZoomBetweenTheBoundsStepByStep) {
    constexpr float dt = 0.02f;
    Cam().SetOrthographicSize(11.9f);
    Touch(0, TouchPhase::Began, {200, 400});
    Touch(1, TouchPhase::Began, {300, 400});
    test::StepFrames(1, dt);
    // Pinching: the first moving frame records, then every frame grows the size until the bound.
    std::vector<float> sizes;
    for (int i = 1; i <= 4; ++i) {
        Touch(0, TouchPhase::Moved, {200.0f + 10 * i, 400});
        Touch(1, TouchPhase::Moved, {300.0f - 10 * i, 400});
        test::StepFrames(1, dt);
        sizes.push_back(Cam().orthographicSize());
    }
    EXPECT_FLOAT_EQ(sizes[0], 11.9f);
    EXPECT_NEAR(sizes[1], 12.2f, 1e-5);
    EXPECT_NEAR(sizes[2], 12.2f, 1e-5);
    EXPECT_NEAR(sizes[3], 12.2f, 1e-5);
    // Fingers that stay put forget the last step; moving again only records first.
    test::StepFrames(1, dt);
    EXPECT_EQ(Mgr().oldPos1, Vec2{});
    Cam().SetOrthographicSize(9);
    Touch(0, TouchPhase::Moved, {100, 400});
    Touch(1, TouchPhase::Moved, {400, 400});
    test::StepFrames(1, dt);
    EXPECT_FLOAT_EQ(Cam().orthographicSize(), 9);
    // Both fingers moving the same way keep their distance: that zooms out.
    Touch(0, TouchPhase::Moved, {120, 420});
    Touch(1, TouchPhase::Moved, {420, 420});
    test::StepFrames(1, dt);
    EXPECT_NEAR(Cam().orthographicSize(), 9.3f, 1e-5);
    // Less than 2 pixels of movement is no step; spreading zooms in.
    Touch(0, TouchPhase::Moved, {119, 420});
    test::StepFrames(1, dt);
    EXPECT_NEAR(Cam().orthographicSize(), 9.3f, 1e-5);
    Cam().SetOrthographicSize(6.1f);
    Touch(0, TouchPhase::Moved, {100, 420});
    Touch(1, TouchPhase::Moved, {440, 420});
    test::StepFrames(1, dt);
    EXPECT_NEAR(Cam().orthographicSize(), 5.8f, 1e-5);
    Touch(0, TouchPhase::Moved, {80, 420});
    Touch(1, TouchPhase::Moved, {460, 420});
    test::StepFrames(1, dt);
    EXPECT_NEAR(Cam().orthographicSize(), 5.8f, 1e-5);
    // A zoom frame neither pans nor glides: the camera stays where it is though its target moved.
    Mgr().targetPos = home + Vec3{-5, 0, 0};
    Touch(0, TouchPhase::Moved, {60, 420});
    Touch(1, TouchPhase::Moved, {480, 420});
    test::StepFrames(1, dt);
    EXPECT_EQ(Cam().transform()->position(), home);
}

// The mouse wheel zooms in steps, never past the bounds, and not while over the interface.
TEST_F(CameraMgrTest, TheWheelZoomsWithinTheBounds) {
    Cam().SetOrthographicSize(11);
    Input::QueuePointer(Input::PointerAction::Move, {270, 480});
    Input::QueueScroll(-3);
    test::StepFrames(1);
    EXPECT_FLOAT_EQ(Cam().orthographicSize(), Mgr().maxFOV);
    Input::QueueScroll(100);
    test::StepFrames(1);
    EXPECT_FLOAT_EQ(Cam().orthographicSize(), Mgr().minFOV);
    Input::QueueScroll(-1);
    test::StepFrames(1);
    EXPECT_FLOAT_EQ(Cam().orthographicSize(), Mgr().minFOV + CameraMgr::kWheelZoomPerNotch);
    // A camera zoomed past a bound by the fingers may only come back.
    Cam().SetOrthographicSize(12.2f);
    Input::QueueScroll(-1);
    test::StepFrames(1);
    EXPECT_FLOAT_EQ(Cam().orthographicSize(), 12.2f);
}
