/*
 * Tests the interface layer from layout to clicks, in a fresh world for each test. Widgets are
 * built in code or from a template, then checked through their canvas and screen rectangles or
 * through simulated input. Mouse and touch events are only queued; stepping frames lets the event
 * system find the topmost hittable widget and fire its button. So a test queues, steps and then
 * checks, in that order. Positions are written in units of a 1080 × 1920 canvas with y pointing
 * up, while input uses screen pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Letterbox.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiTweens.h"
#include "support/Scenario.h"

using namespace engine;

namespace {

// Slack for float rounding, since rectangles go through scales such as 0.5625 and through rotation
// before they are compared.
constexpr float kEps = 1e-3f;

// A plain listener object for the overload that takes an object and a member function.
struct Counter {
    int clicks = 0;
    void OnClick() { ++clicks; }
    // Adds 100 rather than 1, so the single total shows which of the two functions ran: 101 means
    // one call of each.
    void Other() { clicks += 100; }
};

// Shared ground for the tests: a reset world, the interface components registered, and helpers
// that build widgets and play input.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Log::SetEcho(false);
        RegisterUiComponents();
        // Exactly half of the 1080 × 1920 canvas, so there are no bars and the canvas centre (540,
        // 960) is pixel (270, 480). Pixel values written out in the tests rely on this size.
        Input::SetScreenSize({540, 960});
    }

    // Each canvas is its own root object. Layer and order decide which canvas is on top when
    // several overlap.
    static GameObject* NewCanvas(int layer = 0, int order = 0) {
        GameObject* o = Scene::Current().CreateObject("Canvas");
        auto* c = o->AddComponent<Canvas>();
        c->SetSortingLayer(layer);
        c->SetSortOrder(order);
        return o;
    }
    // A centre-anchored image of that size at that anchored position.
    static GameObject* NewImage(std::string name, GameObject* parent, Vec2 pos, Vec2 size) {
        GameObject* o = Scene::Current().CreateObject(std::move(name), parent->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        // The anchors are left at their defaults, which are the parent's centre: position {0, 0}
        // directly under a canvas lands at canvas point (540, 960).
        rt->SetAnchoredPosition(pos);
        o->AddComponent<Image>();
        return o;
    }
    // The listener keeps the pointer to the counter, not its value, so the counter has to live as
    // long as the button can still be clicked.
    static Button* NewButton(std::string name, GameObject* parent, Vec2 pos, Vec2 size, int* clicks) {
        GameObject* o = NewImage(std::move(name), parent, pos, size);
        auto* b = o->AddComponent<Button>();
        b->AddListener([clicks] { ++*clicks; });
        return b;
    }
    // Only puts the event in the input queue; nothing is pressed, moved or released until the next
    // StepFrames.
    static void Pointer(Input::PointerAction a, Vec2 p) { Input::QueuePointer(a, p); }
    // Press, hold a frame, release: what a player's tap looks like.
    static void Tap(Vec2 p) {
        Pointer(Input::PointerAction::Down, p);
        // The button is held over two frames, so press and release are handled in different
        // frames. The single-frame case is tested on its own.
        test::StepFrames(2);
        Pointer(Input::PointerAction::Up, p);
        test::StepFrames(1);
    }
    static void Tap(const GameObject* o) { Tap(EventSystem::ScreenPointOf(*o)); }
};

// Compares the four numbers separately and without stopping, so one failure shows the whole wrong
// rectangle, labelled with the case it came from.
void ExpectRect(const Rect& r, Rect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, kEps) << what;
    EXPECT_NEAR(r.y, want.y, kEps) << what;
    EXPECT_NEAR(r.width, want.width, kEps) << what;
    EXPECT_NEAR(r.height, want.height, kEps) << what;
}

}  // namespace

// Checks the layout in canvas units first, then the same widgets on three screen shapes, where one
// uniform scale and centred bars must account for each number.
TEST_F(UiTest, RectsMapToTheScreenLetterboxedNeverStretched) {
    GameObject* canvas = NewCanvas();
    // Top-left corner widget: 200 × 100, its top-left corner 100 in from the left, 200 down.
    GameObject* corner = Scene::Current().CreateObject("Corner", canvas->transform());
    auto* rt = corner->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 1});
    rt->SetAnchorMax({0, 1});
    rt->SetPivot({0, 1});
    rt->SetSizeDelta({200, 100});
    // The anchor is the canvas's top-left corner (0, 1920) and the pivot is the widget's own
    // top-left corner, so that corner goes to (100, 1720). With a height of 100 the rectangle
    // starts at y = 1620.
    rt->SetAnchoredPosition({100, -200});
    ExpectRect(rt->CanvasRect(), {100, 1620, 200, 100}, "corner in canvas units");
    // A full-canvas panel inset by 50 on every side.
    GameObject* panel = Scene::Current().CreateObject("Panel", canvas->transform());
    auto* prt = panel->AddComponent<RectTransform>();
    prt->SetAnchorMin({0, 0});
    prt->SetAnchorMax({1, 1});
    // With stretched anchors the size delta is added to the parent's size: 1080 − 100 = 980 and
    // 1920 − 100 = 1820. The centred pivot shares the missing 100 evenly, 50 on each side.
    prt->SetSizeDelta({-100, -100});
    ExpectRect(prt->CanvasRect(), {50, 50, 980, 1820}, "inset panel in canvas units");

    struct Case {
        Vec2 screen;
        // Expected rectangles in screen pixels, bars included.
        Rect corner, panel;
        // One point inside both widgets and one outside the panel, also in screen pixels. On the
        // wide screen the outside point, x = 600, lies in the left bar, which ends at 656.25.
        Vec2 insideBoth, outsidePanel;
    };
    // Worked for the wide screen: the scale is 1080 / 1920 = 0.5625, the canvas is 607.5 px wide
    // and each bar is (1920 − 607.5) / 2 = 656.25. The corner's x is then 656.25 + 100 × 0.5625 =
    // 712.5 and its y is 1620 × 0.5625 = 911.25. On the tall screen the scale is 1, and only 240
    // is added to y.
    const Case cases[] = {
        // Same shape as the reference: half size, no bars.
        {{540, 960}, {50, 810, 100, 50}, {25, 25, 490, 910}, {60, 830}, {10, 480}},
        // Wide: scale 1080/1920, bars of 656.25 px at the left and right.
        {{1920, 1080}, {712.5f, 911.25f, 112.5f, 56.25f}, {684.375f, 28.125f, 551.25f, 1023.75f}, {720, 950},
         {600, 540}},
        // Taller than the reference: full width, bars of 240 px above and below.
        {{1080, 2400}, {100, 1860, 200, 100}, {50, 290, 980, 1820}, {150, 1900}, {540, 260}},
    };
    for (const Case& c : cases) {
        std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        // The screen size is passed in, so one layout is checked against several screens without
        // changing the input's screen size.
        ExpectRect(rt->ScreenRect(c.screen), c.corner, "corner at " + at);
        ExpectRect(prt->ScreenRect(c.screen), c.panel, "panel at " + at);
        EXPECT_TRUE(rt->ContainsScreenPoint(c.insideBoth, c.screen)) << at;
        EXPECT_TRUE(prt->ContainsScreenPoint(c.insideBoth, c.screen)) << at;
        EXPECT_FALSE(prt->ContainsScreenPoint(c.outsidePanel, c.screen)) << at;
        Letterbox box = Letterbox::For(c.screen);
        // Going to the screen and back must give the same canvas point, which shows that the two
        // conversions undo each other, bars included.
        Vec2 back = box.ToCanvas(box.ToScreen({123, 456}));
        EXPECT_NEAR(back.x, 123, kEps) << at;
        EXPECT_NEAR(back.y, 456, kEps) << at;
    }

    // Rotation and scale of the transforms are part of where a widget is drawn and hit.
    GameObject* arrow = NewImage("Arrow", canvas, {0, 0}, {200, 100});
    arrow->transform()->SetLocalEulerAngles({0, 0, 90});
    arrow->transform()->SetLocalScale({2, 2, 1});
    auto* art = arrow->GetComponent<RectTransform>();
    // Scaled by 2, the image is 400 × 200, and the quarter turn makes it 200 wide and 400 high.
    // Around the centre (540, 960) that spans x 440 to 640 and y 760 to 1160.
    ExpectRect(art->CanvasRect(), {440, 760, 200, 400}, "rotated, scaled arrow");
    // Ten units below the top edge at 1160; without the rotation the shape would end at y = 1060.
    EXPECT_TRUE(art->ContainsCanvasPoint({540, 1150}));
    EXPECT_FALSE(art->ContainsCanvasPoint({700, 960}));  // inside the unrotated shape only
}

// The anchored position is what a widget keeps when its parent's size changes, while a direct
// write to the Transform is turned back into an anchored position. Both directions are checked on
// a bar hung from the top edge of a window.
TEST_F(UiTest, AnchoredPositionIsKeptWhenTheParentRectChangesAndTransformWritesAreAdopted) {
    // A window is built away from any canvas, then parented to one keeping its local values.
    GameObject* window = Scene::Current().CreateObject("Win");
    auto* wrt = window->AddComponent<RectTransform>();
    wrt->SetAnchorMin({0, 0});
    wrt->SetAnchorMax({1, 1});
    wrt->SetSizeDelta({0, 0});
    GameObject* bar = Scene::Current().CreateObject("TopBar", window->transform());
    auto* brt = bar->AddComponent<RectTransform>();
    brt->SetAnchorMin({0, 1});
    brt->SetAnchorMax({1, 1});
    brt->SetPivot({0.5f, 1});
    brt->SetSizeDelta({0, 160});
    // Measured from the anchor on the parent's top edge, so −20 means 20 units below that edge,
    // whatever the parent's height turns out to be.
    brt->SetAnchoredPosition({0, -20});

    GameObject* canvas = NewCanvas();
    // With false, the local values are kept rather than the world position. The window only now
    // gets the canvas as its parent rectangle and stretches to 1080 × 1920.
    window->transform()->SetParent(canvas->transform(), false);
    // The bar's top is at 1920 − 20 = 1900, and its height of 160 puts the lower edge at 1740. The
    // stretched anchors give it the full width of 1080.
    ExpectRect(brt->CanvasRect(), {0, 1740, 1080, 160}, "bar at the top of the canvas");
    EXPECT_NEAR(brt->anchoredPosition().y, -20, kEps);

    // Moving the Transform (as a tween or SetParent keeping the world position does) is the new place.
    bar->transform()->SetLocalPosition({30, 900, 0});
    EXPECT_NEAR(brt->anchoredPosition().x, 30, kEps);
    EXPECT_NEAR(brt->anchoredPosition().y, -60, kEps);  // the top edge is local y 960
    // Re-parenting that keeps the world position keeps the world position.
    wrt->SetAnchoredPosition({100, 0});
    Vec3 world = bar->transform()->position();
    EXPECT_NEAR(world.x, 130, kEps);
    // The canvas has the same size as the window but is not shifted, so keeping the world position
    // must change the anchored x from 30 to 130 while y stays at −60.
    bar->transform()->SetParent(canvas->transform(), true);
    EXPECT_NEAR(brt->anchoredPosition().x, 130, kEps);
    EXPECT_NEAR(brt->anchoredPosition().y, -60, kEps);
    EXPECT_NEAR(bar->transform()->position().x, world.x, kEps);
    EXPECT_NEAR(bar->transform()->position().y, world.y, kEps);
}

// One running counter goes through the mouse, single-frame, touch, cancelled and pinch cases. Each
// check gives the total so far, so a double or missing click shows at the step that caused it.
TEST_F(UiTest, AClickFiresOnceForEveryKindOfTap) {
    GameObject* canvas = NewCanvas();
    int clicks = 0;
    Button* b = NewButton("Btn", canvas, {0, 0}, {300, 200}, &clicks);
    const Vec2 at = EventSystem::ScreenPointOf(*b->gameObject());
    EXPECT_NEAR(at.x, 270, kEps);
    EXPECT_NEAR(at.y, 480, kEps);

    Tap(at);
    EXPECT_EQ(clicks, 1) << "mouse tap over frames";
    test::StepFrames(3);
    EXPECT_EQ(clicks, 1) << "nothing more while idle";

    Pointer(Input::PointerAction::Down, at);
    // Both events wait in the queue for the same frame, and neither may be lost: the press has to
    // be handled before the release.
    Pointer(Input::PointerAction::Up, at);
    test::StepFrames(1);
    EXPECT_EQ(clicks, 2) << "down and up within one frame";

    // The first argument is the finger's id. Began and Ended must carry the same one to be a
    // single tap.
    Input::QueueTouch(7, TouchPhase::Began, at);
    test::StepFrames(2);
    Input::QueueTouch(7, TouchPhase::Ended, at);
    test::StepFrames(2);
    EXPECT_EQ(clicks, 3) << "finger tap";

    Input::QueueTouch(8, TouchPhase::Began, at);
    test::StepFrames(1);
    // Cancelling ends the touch on top of the button, yet must not be treated as a release there.
    Input::QueueTouch(8, TouchPhase::Canceled, at);
    test::StepFrames(1);
    EXPECT_EQ(clicks, 3) << "a cancelled touch is no click";

    // A pinch lifted one finger at a time: the second finger never pressed, so it clicks nothing.
    Input::QueueTouch(1, TouchPhase::Began, {10, 10});
    test::StepFrames(1);
    Input::QueueTouch(2, TouchPhase::Began, at);
    test::StepFrames(1);
    Input::QueueTouch(1, TouchPhase::Ended, {10, 10});
    test::StepFrames(1);
    Input::QueueTouch(2, TouchPhase::Ended, at);
    test::StepFrames(2);
    EXPECT_EQ(clicks, 3) << "second finger of a pinch";

    b->SetInteractable(false);
    // The same point that clicked before, so only the interactable flag can explain the unchanged
    // count.
    Tap(at);
    EXPECT_EQ(clicks, 3) << "not interactable";
}

// A click belongs to the button that was pressed and counts only if the release is on it too. What
// the pointer crosses in between does not matter.
TEST_F(UiTest, PressAndReleaseMustBeOnTheSameButton) {
    GameObject* canvas = NewCanvas();
    int a = 0, b = 0;
    Button* btnA = NewButton("A", canvas, {-300, 0}, {200, 200}, &a);
    Button* btnB = NewButton("B", canvas, {300, 0}, {200, 200}, &b);
    const Vec2 onA = EventSystem::ScreenPointOf(*btnA->gameObject());
    const Vec2 onB = EventSystem::ScreenPointOf(*btnB->gameObject());
    // Canvas point (540, 1800), far above both buttons, which reach only from y = 860 to 1060.
    const Vec2 empty{270, 900};

    struct Gesture {
        const char* what;
        std::vector<Vec2> path;  // down at the first point, moves, up at the last
        // Clicks expected on each button after the whole gesture.
        int wantA, wantB;
    };
    const Gesture gestures[] = {
        {"A to B", {onA, onB}, 0, 0},
        {"empty to A", {empty, onA}, 0, 0},
        {"A to empty", {onA, empty}, 0, 0},
        {"A, out and back to A", {onA, empty, onA}, 1, 0},
    };
    for (const Gesture& g : gestures) {
        a = b = 0;
        Pointer(Input::PointerAction::Down, g.path.front());
        test::StepFrames(1);
        // Only the points between first and last are sent as moves; a path of two points sends
        // none. The last point arrives with the release itself, so the release has to be judged by
        // its own position and not by an earlier move.
        for (std::size_t i = 1; i + 1 < g.path.size(); ++i) {
            Pointer(Input::PointerAction::Move, g.path[i]);
            test::StepFrames(1);
        }
        Pointer(Input::PointerAction::Up, g.path.back());
        test::StepFrames(1);
        EXPECT_EQ(a, g.wantA) << g.what;
        EXPECT_EQ(b, g.wantB) << g.what;
    }

    // The pressed button goes away before the release: nothing is clicked and nothing breaks.
    Pointer(Input::PointerAction::Down, onA);
    test::StepFrames(1);
    // The event system is still holding this button as the pressed one, so the release that
    // follows must cope with its target being gone.
    Scene::Current().Destroy(btnA->gameObject());
    test::StepFrames(1);
    // The last gesture left a at 1, so it is cleared before the release is checked.
    a = 0;
    Pointer(Input::PointerAction::Up, onA);
    test::StepFrames(1);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

// Every widget here covers the same centre point, so each tap must raise exactly one counter: that
// of the topmost widget. The order is settled by canvas layer first, then canvas order, then place
// among the siblings.
TEST_F(UiTest, TheTopmostWidgetTakesThePress) {
    GameObject* low = NewCanvas(1, 5);
    // Holds no widget until the end of the test, and an empty canvas does not stop presses from
    // reaching the lower ones.
    GameObject* high = NewCanvas(2, 0);  // a higher layer beats any order of a lower one
    int under = 0, over = 0, later = 0, top = 0;
    Button* first = NewButton("First", low, {0, 0}, {400, 400}, &under);
    Button* second = NewButton("Second", low, {0, 0}, {400, 400}, &over);
    const Vec2 mid = EventSystem::ScreenPointOf(*first->gameObject());

    Tap(mid);
    EXPECT_EQ(over, 1) << "the later sibling draws on top";
    EXPECT_EQ(under, 0);
    // Earlier siblings lie underneath, so moving the second button to the front of the list puts
    // the first one on top.
    second->transform()->SetAsFirstSibling();
    Tap(mid);
    EXPECT_EQ(under, 1) << "after reordering the siblings";

    // A label over the button is not a raycast target: the press reaches the button; an icon
    // child that is a target presses its parent button.
    GameObject* label = Scene::Current().CreateObject("Label", first->transform());
    label->AddComponent<RectTransform>()->SetSizeDelta({400, 400});
    label->AddComponent<Text>()->SetText("OK");
    GameObject* icon = NewImage("Icon", first->gameObject(), {0, 0}, {100, 100});
    Tap(mid);
    EXPECT_EQ(under, 2);
    // The target is the widget that was hit, the icon itself, even though the click went to the
    // button on its parent.
    EXPECT_EQ(EventSystem::PointerTarget(), icon);

    // Canvases: within a layer the higher order wins, and a higher layer wins over both.
    GameObject* sameLayer = NewCanvas(1, 9);
    NewButton("Later", sameLayer, {0, 0}, {400, 400}, &later);
    Tap(mid);
    EXPECT_EQ(later, 1);
    // This canvas has order 0, lower than both others, and wins by its layer 2 alone.
    NewButton("Top", high, {0, 0}, {400, 400}, &top);
    Tap(mid);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(under, 2);
}

// Whether the pointer is over the interface is worked out afresh each frame. After one move the
// pointer rests while the widget changes under it, and the answer must still follow.
TEST_F(UiTest, PointerOverInterfaceFollowsWhatIsHittable) {
    GameObject* canvas = NewCanvas();
    GameObject* img = NewImage("Panel", canvas, {0, 0}, {400, 400});
    const Vec2 over = EventSystem::ScreenPointOf(*img);
    const Vec2 empty{20, 20};

    Pointer(Input::PointerAction::Move, over);
    test::StepFrames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    EXPECT_EQ(EventSystem::PointerTarget(), img);

    Pointer(Input::PointerAction::Move, empty);
    test::StepFrames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    // Once nothing is hit the target is cleared; the image from the frame before is not kept.
    EXPECT_EQ(EventSystem::PointerTarget(), nullptr);

    Pointer(Input::PointerAction::Move, over);
    img->GetComponent<Image>()->SetRaycastTarget(false);
    test::StepFrames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject()) << "not a raycast target";
    // The flag goes back on in the same step that disables the component, so the next result can
    // only come from the disabled image.
    img->GetComponent<Image>()->SetRaycastTarget(true);
    img->GetComponent<Image>()->SetEnabled(false);
    test::StepFrames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject()) << "disabled image";
    img->GetComponent<Image>()->SetEnabled(true);
    canvas->SetActive(false);
    test::StepFrames(1);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject()) << "inactive canvas";
    canvas->SetActive(true);
    test::StepFrames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());

    // A finger counts as the pointer too.
    Pointer(Input::PointerAction::Move, empty);
    Input::QueueTouch(3, TouchPhase::Began, over);
    test::StepFrames(1);
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
}

// A group acts on its whole subtree. Not blocking raycasts makes the subtree invisible to presses,
// while not being interactable lets it still catch a press and do nothing with it.
TEST_F(UiTest, CanvasGroupsPassClicksThroughBlockButtonsAndMultiplyAlpha) {
    GameObject* canvas = NewCanvas();
    int below = 0, inside = 0;
    Button* back = NewButton("Back", canvas, {0, 0}, {600, 600}, &below);
    // A later sibling of the same size as the back button, so it hides that button completely
    // while the group blocks raycasts.
    GameObject* window = NewImage("Window", canvas, {0, 0}, {600, 600});
    Button* front = NewButton("Front", window, {0, 0}, {300, 300}, &inside);
    auto* group = window->AddComponent<CanvasGroup>();
    const Vec2 mid = EventSystem::ScreenPointOf(*back->gameObject());

    Tap(mid);
    EXPECT_EQ(inside, 1);
    // Takes both the window's image and the front button inside it out of the hit test, so the
    // press lands on the back button.
    group->SetBlocksRaycasts(false);
    Tap(mid);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(below, 1) << "the window lets the press through to what is under it";
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    Tap(mid);
    EXPECT_EQ(inside, 1) << "a button in a non-interactable group does not fire";
    EXPECT_EQ(below, 1) << "nor does the press fall through to the one under it";
    // A click made from code is refused as well, and the return value says so.
    EXPECT_FALSE(front->Click());

    group->SetAlpha(0.5f);
    front->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    // The alphas of all the groups from the object upwards are multiplied: 0.5 × 0.5 = 0.25. The
    // back button is outside the window, has no group above it and keeps 1.
    EXPECT_NEAR(CanvasGroup::AlphaOf(*front->gameObject()), 0.25f, 1e-6);
    EXPECT_NEAR(CanvasGroup::AlphaOf(*back->gameObject()), 1.0f, 1e-6);
    // Values above 1 are clamped when set, so reading back gives 1 and not 3.
    group->SetAlpha(3);
    EXPECT_EQ(group->alpha(), 1.0f);
}

// A listener made of an object and a function is known by that pair, one made from a lambda by the
// id it returns. The second half changes the list from inside a running click.
TEST_F(UiTest, ListenersAreKnownByIdentityAndSafeToChangeDuringAClick) {
    GameObject* canvas = NewCanvas();
    Button* b = NewImage("Btn", canvas, {0, 0}, {100, 100})->AddComponent<Button>();
    Counter one, two;
    b->AddListener(&one, &Counter::OnClick);
    b->AddListener(&one, &Counter::OnClick);  // the same pair again
    b->AddListener(&two, &Counter::OnClick);  // the same function on another object
    b->AddListener(&one, &Counter::Other);    // another function on the same object
    // Four calls but three entries, because the repeated pair is not added twice.
    EXPECT_EQ(b->listenerCount(), 3u);
    EXPECT_TRUE(b->Click());
    // One OnClick and one Other on the same object: 1 + 100.
    EXPECT_EQ(one.clicks, 101);
    EXPECT_EQ(two.clicks, 1);
    EXPECT_TRUE(b->RemoveListener(&one, &Counter::Other));
    // The pair is already gone, which is reported by false and is not an error.
    EXPECT_FALSE(b->RemoveListener(&one, &Counter::Other));
    b->Click();
    EXPECT_EQ(one.clicks, 102);

    // During a click: a listener that removes itself runs this time only; one removed by an
    // earlier listener does not run; one added waits for the next click.
    b->RemoveAllListeners();
    std::vector<std::string> order;
    // Declared ahead of the lambdas and captured by reference, because each id is known only after
    // AddListener has returned.
    ListenerId self = 0, victim = 0;
    self = b->AddListener([&] {
        order.push_back("self");
        b->RemoveListener(self);
    });
    b->AddListener([&] {
        order.push_back("remover");
        b->RemoveListener(victim);
        for (int i = 0; i < 20; ++i) b->AddListener([&] { order.push_back("added"); });  // grows the list
    });
    victim = b->AddListener([&] { order.push_back("victim"); });
    b->Click();
    EXPECT_EQ(order, (std::vector<std::string>{"self", "remover"}));
    order.clear();
    // A lambda is removed by its id right after it is added, which leaves the list at the remover
    // and 20 added entries.
    b->RemoveListener(b->AddListener([] {}));
    b->Click();
    // The remover and the 20 entries added during the first click run: 1 + 20 = 21. The 20 that
    // this click adds do not run yet.
    EXPECT_EQ(order.size(), 21u);
    EXPECT_EQ(order.front(), "remover");
    // The remover plus 20 entries from each of the two clicks.
    EXPECT_EQ(b->listenerCount(), 41u);
}

// Interface animations must go on while the game is paused. One that is killed keeps the value it
// has reached, and its end callback is not called.
TEST_F(UiTest, InterfaceTweensRunOnUnscaledTimeAndKillSkipsTheEnd) {
    GameObject* canvas = NewCanvas();
    GameObject* win = NewImage("Win", canvas, {0, 0}, {100, 100});
    auto* group = win->AddComponent<CanvasGroup>();
    auto* rt = win->GetComponent<RectTransform>();
    // Stops scaled time altogether, so any progress below can come only from unscaled time.
    Time::SetTimeScale(0);

    group->SetAlpha(0);
    int ended = 0;
    UiTweens::Fade(group, 1, 0.3f, Ease::Linear, [&] { ++ended; });
    test::StepFrames(9);  // 0.15 s
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);
    // 19 frames in all, about 0.317 s, are past the 0.3 s length. The end value must then be met
    // exactly and the callback called once.
    test::StepFrames(10);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(ended, 1);

    TweenId fade = UiTweens::Fade(group, 0, 0.3f, Ease::Linear, [&] { ++ended; });
    TweenId move = UiTweens::AnchorMove(rt, {0, 300}, 0.3f, Ease::Linear, [&] { ++ended; });
    // Six frames are 0.1 s, a third of the way, so both tweens are stopped while clearly
    // unfinished.
    test::StepFrames(6);
    EXPECT_TRUE(Tween::Kill(fade));
    // The fade is already dead, so the count of 1 stands for the move alone. It also shows that
    // AnchorMove is registered under the widget's transform.
    EXPECT_EQ(Tween::KillTarget(win->transform()), 1);  // stops the move
    EXPECT_FALSE(Tween::IsActive(move));
    const float alpha = group->alpha();
    const float y = rt->anchoredPosition().y;
    EXPECT_GT(y, 0);
    EXPECT_LT(y, 300);
    // 0.5 s is longer than either tween had left; a surviving one would change the alpha, the
    // position or the callback count.
    test::StepFrames(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(group->alpha(), alpha);
    EXPECT_EQ(rt->anchoredPosition().y, y);

    UiTweens::AnchorMove(rt, {50, 0}, 0.2f);
    // 0.2 s takes 12 frames, and the 13th leaves room for rounding.
    test::StepFrames(13);
    EXPECT_EQ(rt->anchoredPosition(), Vec2(50, 0));

    // A window destroyed mid-animation takes its tweens with it.
    UiTweens::Fade(group, 0, 1);
    UiTweens::AnchorMove(rt, {0, 0}, 1);
    Tween::LocalMove(win->transform(), {1, 2, 3}, 1);
    Scene::Current().Destroy(win);
    test::StepFrames(2);
    EXPECT_EQ(Tween::Count(), 0u);
}

// Builds a window from a template and reads each value back through the components. It also checks
// that bad values are logged while the rest of the window is still built.
TEST_F(UiTest, TemplatesBuildWidgetsAndCodeReadsThemBack) {
    // The atlas is added before the template is instantiated, so that the path Atlas/ui/panel can
    // be resolved to a sprite.
    Resources::AddAtlas("ui", {{"panel", {{"shape", "rect"}, {"color", "#336699"}}}});
    // The key "size" depends on its component: width and height in RectTransform, font size in
    // Text and Text3D. The child Broken holds wrong values on purpose.
    Resources::AddTemplate(
        "ui/Win_Test",
        {{"name", "Win_Test"},
         {"components", {{{"type", "Canvas"}, {"layer", 1}, {"order", 3}}, {{"type", "CanvasGroup"}, {"alpha", 0.5}}}},
         {"children",
          {{{"name", "Bar"},
            {"components",
             {{{"type", "RectTransform"},
               {"pos", {0, -200}},
               {"size", {0, 160}},
               {"anchorMin", {0, 1}},
               {"anchorMax", {1, 1}},
               {"pivot", {0.5, 1}}},
              {{"type", "Image"},
               {"sprite", "Atlas/ui/panel"},
               {"color", "#FF000080"},
               {"fill", 0.25},
               {"fillMethod", "horizontal"},
               {"fillOrigin", 1},
               {"raycast", false}},
              {{"type", "Button"}, {"interactable", false}, {"onClick", "OnUpgradeClick"}}}},
            {"children",
             {{{"name", "txtLevel"},
               {"components",
                {{{"type", "RectTransform"}, {"size", {200, 60}}},
                 {{"type", "Text"}, {"text", "LV1"}, {"size", 48}, {"align", "upperleft"}, {"bold", true}}}}}}}},
           {{"name", "Label3D"},
            {"components", {{{"type", "Text3D"}, {"text", "+12"}, {"size", 0.6}, {"color", "#FFD700"}}}}},
           {{"name", "Broken"},
            {"components",
             {{{"type", "Image"}, {"fillMethod", "spiral"}, {"color", "#12"}},
              {{"type", "Text"}, {"align", "Middle"}}}}}}}});
    GameObject* win = Instantiate("ui/Win_Test");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->GetComponent<Canvas>()->sortingLayer(), 1);
    EXPECT_EQ(win->GetComponent<Canvas>()->sortOrder(), 3);
    EXPECT_EQ(win->GetComponent<CanvasGroup>()->alpha(), 0.5f);

    // The instance's name gets "(Clone)" added, so scene paths start with that, whereas the error
    // messages below name the template's own path.
    GameObject* bar = Scene::Current().FindPath("Win_Test(Clone)/Bar");
    ASSERT_NE(bar, nullptr);
    // The top edge is 200 below the canvas top, at 1720, and the height of 160 puts the lower edge
    // at 1560. The width comes from the stretched anchors.
    ExpectRect(bar->GetComponent<RectTransform>()->CanvasRect(), {0, 1560, 1080, 160}, "bar");
    auto* img = bar->GetComponent<Image>();
    EXPECT_EQ(img->spritePath(), "Atlas/ui/panel");
    ASSERT_NE(img->sprite(), nullptr);
    EXPECT_EQ(img->sprite()->name, "panel");
    // The last two hex digits are the alpha: 80 is 128, which gives 128 / 255.
    EXPECT_NEAR(img->color().a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(img->fillMethod(), Image::FillMethod::Horizontal);
    EXPECT_EQ(img->fillOrigin(), Image::kOriginRight);
    EXPECT_FALSE(img->raycastTarget());
    auto* btn = bar->GetComponent<Button>();
    EXPECT_FALSE(btn->interactable());
    // The template can give only the name of a handler, which the button keeps for code to read.
    EXPECT_EQ(btn->onClickNames(), std::vector<std::string>{"OnUpgradeClick"});

    auto* label = bar->transform()->Find("txtLevel")->gameObject()->GetComponent<Text>();
    EXPECT_EQ(label->text(), "LV1");
    EXPECT_EQ(label->fontSize(), 48);
    EXPECT_EQ(label->alignment(), TextAnchor::UpperLeft);
    EXPECT_TRUE(label->bold());
    // The template does not mention raycasts for this text, so this is the default: texts let
    // presses through.
    EXPECT_FALSE(label->raycastTarget());
    auto* t3 = Scene::Current().FindPath("Win_Test(Clone)/Label3D")->GetComponent<Text3D>();
    EXPECT_EQ(t3->text(), "+12");
    EXPECT_NEAR(t3->fontSize(), 0.6f, 1e-6);
    // The green part of #FFD700 is D7, which is 215.
    EXPECT_NEAR(t3->color().g, 215 / 255.0f, 1e-6);

    // Values set from code read back (the fill clamped to 0 … 1).
    img->SetFillAmount(0.6f);
    EXPECT_EQ(img->fillAmount(), 0.6f);
    img->SetFillAmount(1.5f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    img->SetFillAmount(-1);
    EXPECT_EQ(img->fillAmount(), 0.0f);
    label->SetText("LV12");
    EXPECT_EQ(label->text(), "LV12");

    // Bad values are reported with where they are; the defaults stay.
    GameObject* broken = Scene::Current().FindPath("Win_Test(Clone)/Broken");
    EXPECT_EQ(broken->GetComponent<Image>()->fillMethod(), Image::FillMethod::None);
    EXPECT_EQ(broken->GetComponent<Image>()->color(), Color::White());
    EXPECT_EQ(broken->GetComponent<Text>()->alignment(), TextAnchor::MiddleCenter);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Image on Win_Test/Broken: unknown \"fillMethod\" \"spiral\""));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "unreadable colour \"#12\""));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Text on Win_Test/Broken: unknown \"align\""));

    // Setting a path without a sprite clears the old sprite and warns, so the panel sprite is not
    // left in place.
    img->SetSpritePath("Atlas/ui/missing");
    EXPECT_EQ(img->sprite(), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "no sprite Atlas/ui/missing"));
}

// A button without a canvas is reached by a ray from the main camera. The ray hits a collider, and
// the button is looked for on that object's parents.
TEST_F(UiTest, AButtonOutInTheSceneIsPressedThroughTheMainCamera) {
    GameObject* camObject = Scene::Current().CreateObject("Main Camera");
    // The camera is found by this tag.
    camObject->SetTag("MainCamera");
    camObject->transform()->SetPosition({0, 0, -10});
    camObject->AddComponent<Camera>()->SetOrthographicSize(5);
    // A sign whose button sits above the board that the ray hits.
    GameObject* sign = Scene::Current().CreateObject("Sign");
    sign->transform()->SetPosition({1, 1, 0});
    int clicks = 0;
    sign->AddComponent<Button>()->AddListener([&clicks] { ++clicks; });
    GameObject* board = Scene::Current().CreateObject("Board", sign->transform());
    // Trigger colliders count for the ray too.
    board->AddComponent<BoxCollider>()->SetIsTrigger(true);
    test::StepFrames(1);

    const Vec3 at = camObject->GetComponent<Camera>()->WorldToScreenPoint({1, 1, 0});
    // Only the pixel position is used; the depth in z plays no part in a tap.
    Tap({at.x, at.y});
    EXPECT_EQ(clicks, 1);
    // Scene objects do not count as interface, even when a button on them has just been clicked.
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    Tap({at.x + 200, at.y});
    EXPECT_EQ(clicks, 1) << "beside the board";

    // The interface lies over the scene: a widget under the pointer takes the press.
    GameObject* canvas = NewCanvas();
    // A plain image with no button, as large as the canvas, is enough to swallow the press.
    NewImage("Cover", canvas, {0, 0}, {1080, 1920});
    Tap({at.x, at.y});
    EXPECT_EQ(clicks, 1) << "under a widget";
}
