// The window's events as the engine sees them: one event per click, fingers as touches, the
// wheel's notches, and the development keys only when asked for.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "app/WindowInput.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "support/Scenario.h"

using engine::Input;
using engine::TouchPhase;

namespace {

class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        input.SetOutput({540, 960}, {1, 1});
    }
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        }
        return e;
    }
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode k) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        return e;
    }
    WindowInput input{false};
};

// A click is one press of the primary pointer and one finger, in screen pixels with y up; the
// copy SDL makes of a touch as a mouse is ignored.
TEST_F(WindowInputTest, MouseIsThePointerAndTheFirstFinger) {
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 60));
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_TOUCH_MOUSEID));
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (engine::Vec2{100, 900}));
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    input.Handle(Mouse(SDL_MOUSEMOTION, 120, 60));
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 120, 60));
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 300, 300, SDL_TOUCH_MOUSEID));
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    test::StepFrames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

// Fingers become touches numbered from 0; the first one down drives the pointer; a pinch has
// two touches; the mouse's own finger copy is ignored.
TEST_F(WindowInputTest, FingersAreTouchesAndTheFirstDrivesThePointer) {
    input.Handle(Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f));
    input.Handle(Finger(SDL_FINGERDOWN, 502, 0.75f, 0.5f));
    input.Handle(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
    test::StepFrames(1);
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, (engine::Vec2{405, 480}));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (engine::Vec2{135, 480}));

    input.Handle(Finger(SDL_FINGERMOTION, 502, 0.8f, 0.5f));
    input.Handle(Finger(SDL_FINGERUP, 502, 0.8f, 0.5f));
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButton(0)) << "the second finger does not lift the pointer";
    input.Handle(Finger(SDL_FINGERUP, 501, 0.25f, 0.5f));
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    // A new finger takes the lowest free number again.
    test::StepFrames(1);
    input.Handle(Finger(SDL_FINGERDOWN, 503, 0.1f, 0.1f));
    test::StepFrames(1);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
}

// A high-density window: window coordinates are scaled to output pixels.
TEST_F(WindowInputTest, HighDensityScalesToOutputPixels) {
    input.SetOutput({1080, 1920}, {2, 2});
    EXPECT_EQ(Input::screenSize(), (engine::Vec2{1080, 1920}));
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 60));
    test::StepFrames(1);
    EXPECT_EQ(Input::mousePosition(), (engine::Vec2{200, 1800}));
    EXPECT_EQ(input.ToWindow({200, 1800}), (engine::Vec2{100, 60})) << "and back, for a tap aimed at a point";
}

// A window taller than the portrait reference shows the game in a centred band of that shape;
// pointer and fingers are measured from the band.
TEST_F(WindowInputTest, TallWindowsShowTheGameInABand) {
    input.SetOutput({540, 1200}, {1, 1});
    EXPECT_EQ(Input::screenSize(), (engine::Vec2{540, 960}));
    EXPECT_FLOAT_EQ(input.gameArea().y, 120);
    EXPECT_FLOAT_EQ(input.gameArea().height, 960);
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 270, 120));
    input.Handle(Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    test::StepFrames(1);
    EXPECT_EQ(Input::mousePosition(), (engine::Vec2{270, 960})) << "the band's top edge";
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(1).position, (engine::Vec2{270, 480})) << "the band's centre";
    EXPECT_EQ(input.ToWindow({270, 960}), (engine::Vec2{270, 120})) << "and back from the band";
    // Wider windows use the whole output: the interface fits their height.
    input.SetOutput({1200, 960}, {1, 1});
    EXPECT_EQ(Input::screenSize(), (engine::Vec2{1200, 960}));
    EXPECT_FLOAT_EQ(input.gameArea().y, 0);
}

TEST_F(WindowInputTest, EscapeQuitsAndDevelopmentKeysNeedAsking) {
    EXPECT_FALSE(input.Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE)));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input.Handle(quit));
    EXPECT_TRUE(input.Handle(Key(SDL_KEYDOWN, SDLK_a)));
    test::StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::A));

    WindowInput dev(true);
    dev.Handle(Key(SDL_KEYDOWN, SDLK_a));
    dev.Handle(Key(SDL_KEYDOWN, SDLK_b));
    dev.Handle(Key(SDL_KEYDOWN, SDLK_q));
    test::StepFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::A));
    EXPECT_TRUE(Input::GetKeyDown(engine::KeyCode::B));
    EXPECT_FALSE(Input::GetKeyDown(engine::KeyCode::Q));
}

// The wheel's notches reach the engine, flipped wheels the right way round; the camera controller
// zooms with them (so the window itself leaves the camera alone).
TEST_F(WindowInputTest, TheWheelIsPassedOnAsNotches) {
    engine::GameObject* o = engine::Scene::Current().CreateObject("Main Camera");
    auto* cam = o->AddComponent<engine::Camera>();
    cam->SetOrthographicSize(11);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.preciseY = -3;
    input.Handle(wheel);
    wheel.wheel.preciseY = 0.5f;
    input.Handle(wheel);
    test::StepFrames(1);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), -2.5f);
    EXPECT_FLOAT_EQ(cam->orthographicSize(), 11);
    wheel.wheel.preciseY = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    input.Handle(wheel);
    wheel.wheel.which = SDL_TOUCH_MOUSEID;
    input.Handle(wheel);
    test::StepFrames(1);
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), -1);
}

}  // namespace
