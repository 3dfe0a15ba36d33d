/*
 * Drives WindowMgr through creation, opening, closing, groups, animations, masks and state
 * switches, using small windows whose hooks count their calls. SetUp registers each window class
 * and adds a JSON template under ui/Win_ plus the class name; the manager builds a window from it
 * when it is first asked for. The tests then compare the counters in n, the names in openList and
 * the state of the scene objects. Opening and closing change openList at once, while OnOpen and
 * OnClose wait for the animation, so many checks come in pairs before and after a time step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/BaseWindowWrapper.h"
#include "framework/MaskItemView.h"
#include "framework/UIRootTwoD.h"
#include "framework/WindowMgr.h"
#include "game/GameStateMgr.h"
#include "support/Scenario.h"

namespace {

using nlohmann::json;

// Counts every step the manager drives, so tests can see what ran and when.
struct StepCounts {
    int initCtrl = 0, preOpen = 0, open = 0, preClose = 0, close = 0, initMsg = 0, clearMsg = 0;
};

// The final class is passed down to the wrapper so that Instance() of each window returns that
// class, which lets the tests read n without a cast.
template <class T>
class CountingWindow : public BaseWindowWrapper<T> {
public:
    // Belongs to the window object and is not reset by closing, so a window opened for the second
    // time shows 2.
    StepCounts n;
    void InitCtrl() override { ++n.initCtrl; }
    void OnPreOpen() override { ++n.preOpen; }
    void OnOpen() override { ++n.open; }
    void OnPreClose() override { ++n.preClose; }
    void OnClose() override {
        ++n.close;
        // The only hook here that also runs the base class's version; the others just count.
        BaseWindow::OnClose();
    }
    void InitMsg() override { ++n.initMsg; }
    void ClearMsg() override { ++n.clearMsg; }
};

// Each window needs a type of its own, because the type's name is also its name in openList and in
// the template path. The classes behave alike; what sets them apart is the info that SetUp puts
// into their templates.
class PopA : public CountingWindow<PopA> {};
class PopB : public CountingWindow<PopB> {};
class PopC : public CountingWindow<PopC> {};
class Slide : public CountingWindow<Slide> {};
class Masked1 : public CountingWindow<Masked1> {};
class Masked2 : public CountingWindow<Masked2> {};
class Bare : public CountingWindow<Bare> {};

json WindowTemplate(const std::string& type, json info) {
    // The settings become a component of their own beside the window class. info is a copy, so the
    // caller's object is not changed.
    info["type"] = "WindowInfo";
    // json::array is written out because a plain braced list whose items are all pairs starting
    // with a string would become an object, not an array.
    json close = {{"name", "btnClose"},
                  {"components", json::array({{{"type", "RectTransform"}, {"pos", {300, 300}}, {"size", {80, 80}}},
                                              {{"type", "Image"}},
                                              {{"type", "Button"}, {"onClick", "CloseWindow"}}})}};
    // The names Root and btnClose form the path by which a test later finds the button.
    json content = {{"name", "Root"},
                    {"components", json::array({{{"type", "RectTransform"}, {"size", {700, 700}}}, {{"type", "Image"}}})},
                    {"children", json::array({close})}};
    return {{"name", "Win_" + type},
            {"layer", "UI"},
            {"components", json::array({{{"type", type}}, info})},
            {"children", json::array({content})}};
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        // PopA and PopB share group 2, so opening one closes the other. Only PopA has a closing
        // animation, which makes the delay between leaving openList and OnClose visible.
        Add<PopA>(json{{"group", 2}, {"closeAnimType", "Scale"}, {"animTime", 0.3}});
        Add<PopB>(json{{"group", 2}});
        Add<PopC>(json::object());
        // Slides over 1920 units in half a second, so a quarter of a second is the halfway point
        // the tests look at.
        Add<Slide>(json{{"windowType", "Modal"},
                        {"openAnimType", "Position"},
                        {"closeAnimType", "Position"},
                        {"animTime", 0.5},
                        {"defaultPos", {0, -1920, 0}},
                        {"openPos", {0, 0, 0}}});
        // The two masked windows have different window types and so sit on different canvases,
        // which shows that a mask follows its window.
        Add<Masked1>(json{{"mask", true}, {"closeOnEmpty", true}});
        Add<Masked2>(json{{"mask", true}, {"windowType", "Tips"}});
        Add<Bare>(json::object());
    }

    // Registers the class and adds its template under the same type name, so the component named
    // in the template can be found when the window is built. It can be called again after a reset
    // to give a window other settings.
    template <class T>
    static void Add(json info) {
        T::RegisterComponent();
        const std::string name = TypeName<T>();
        engine::Resources::AddTemplate("ui/Win_" + name, WindowTemplate(name, std::move(info)));
    }

    static WindowMgr& Mgr() { return WindowMgr::Instance(); }
    // Counts entries instead of just looking for one, so a window listed twice would be noticed.
    static int Opened(const std::string& name) {
        const auto& l = Mgr().openList;
        return static_cast<int>(std::count(l.begin(), l.end(), name));
    }
};

}  // namespace

TEST_F(WindowTest, CreationFailuresAreLoggedOnceAndRemembered) {
    EXPECT_EQ(Mgr().GetWindow("Nowhere"), nullptr);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "无法获得窗口Nowhere资源！"));
    // Taken after the first failed load. OpenWindow may then add just its own message; a second
    // attempt to load the template would add another and break the count below.
    const std::size_t errors = engine::Log::Count(engine::LogLevel::Error);
    Mgr().OpenWindow("Nowhere");
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "open window fail window is null Nowhere"));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), errors + 1);  // not loaded a second time
    // The failed name is kept in the list of windows, and that entry is what prevents another
    // load.
    EXPECT_TRUE(Mgr().allList.Contains("Nowhere"));

    // A template that carries no window component.
    engine::Resources::AddTemplate("ui/Win_Plain", json{{"name", "Plain"}});
    EXPECT_EQ(Mgr().GetWindow("Plain"), nullptr);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "预制上没有挂对应的脚本:Plain"));
    // Closing a window that could not be built logs the same text as opening it. Plain was never
    // opened here, so the message can only come from this call.
    Mgr().CloseWindow("Plain");
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "open window fail window is null Plain"));
}

TEST_F(WindowTest, InstanceCreatesTheWindowClosedWithItsSetUpDone) {
    // Asking for the instance builds the window without opening it. That is why InitCtrl has run
    // once and InitMsg not at all: the first belongs to creation, the second to opening.
    PopC* w = PopC::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gameObject()->name(), "Win_PopC");
    EXPECT_FALSE(w->gameObject()->activeSelf());
    EXPECT_FALSE(w->hasOpen);
    EXPECT_EQ(w->n.initCtrl, 1);
    EXPECT_EQ(w->n.initMsg, 0);
    // The template lists no such component, so it is supplied while the window is set up.
    EXPECT_NE(w->canvasGroup, nullptr);
    // Parented to the canvas of its layer under the interface root.
    ASSERT_NE(UIRootTwoD::Instance(), nullptr);
    // The window type picks the canvas: normal when none is given, modal for Modal and tip for
    // Tips.
    EXPECT_EQ(w->transform()->parent(), UIRootTwoD::Instance()->normalCanvas->transform());
    EXPECT_EQ(Slide::Instance()->transform()->parent(), UIRootTwoD::Instance()->modalCanvas->transform());
    EXPECT_EQ(Masked2::Instance()->transform()->parent(), UIRootTwoD::Instance()->tipCanvas->transform());
    EXPECT_EQ(PopC::Instance(), w);
}

TEST_F(WindowTest, OpeningTwiceChangesNothingAndClosingAClosedWindowNeither) {
    Mgr().OpenWindow<PopC>();
    Mgr().OpenWindow<PopA>();
    // PopC is still open, because PopA belongs to another group, so this call must not count as
    // another opening.
    Mgr().OpenWindow<PopC>();
    PopC* c = PopC::Instance();
    EXPECT_EQ(Opened("PopC"), 1);
    EXPECT_EQ(Mgr().openList.front(), "PopC");  // no reordering
    EXPECT_EQ(c->n.open, 1);
    EXPECT_EQ(c->n.initMsg, 1);
    EXPECT_TRUE(c->gameObject()->activeSelf());

    Mgr().CloseWindow<PopC>();
    // The second call finds the window closed and runs no hook, which keeps both counters at 1.
    Mgr().CloseWindow<PopC>();
    EXPECT_EQ(c->n.clearMsg, 1);
    EXPECT_EQ(c->n.close, 1);
    EXPECT_FALSE(c->gameObject()->activeSelf());
    EXPECT_EQ(Opened("PopC"), 0);

    // Closing a window never asked for creates it first, closed.
    Mgr().CloseWindow<Bare>();
    ASSERT_NE(Bare::Instance(), nullptr);
    // The window was built by the call but never open, so the closing steps are skipped.
    EXPECT_EQ(Bare::Instance()->n.clearMsg, 0);
}

TEST_F(WindowTest, AWindowOfAGroupClosesTheOthersOfThatGroupWithTheirAnimation) {
    Mgr().OpenWindow<PopC>();
    Mgr().OpenWindow<Bare>();  // group 0: never closes others
    EXPECT_TRUE(PopC::Instance()->hasOpen);

    Mgr().OpenWindow<PopA>();
    Mgr().OpenWindow<PopB>();
    PopA* a = PopA::Instance();
    // Closing happens in two parts. The flag, the list entry and ClearMsg are dealt with inside
    // the OpenWindow call for PopB; OnClose and the hiding follow when the 0.3 seconds of PopA's
    // animation are over.
    EXPECT_FALSE(a->hasOpen);
    EXPECT_EQ(Opened("PopA"), 0);
    EXPECT_EQ(a->n.clearMsg, 1);
    // Still scaling away: OnClose only at the end of its animation.
    EXPECT_EQ(a->n.close, 0);
    EXPECT_TRUE(a->gameObject()->activeSelf());
    // Just longer than the animation, so its end falls within this step.
    test::StepSeconds(0.35f);
    EXPECT_EQ(a->n.close, 1);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"PopC", "Bare", "PopB"}));

    // The state switch's sweep: group 0 closes every open window of group 0, in opening order.
    Mgr().CloseGroupWindow(0);
    // Group 0 means two things: opening a window of group 0 closes no other, yet a sweep of group
    // 0 closes PopC and Bare like the members of any group.
    EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"PopB"}));
    Mgr().CloseGroupWindow(2);
    EXPECT_TRUE(Mgr().openList.empty());
}

TEST_F(WindowTest, PositionAnimationRunsOnUnscaledTimeAndOnOpenWaitsForItsEnd) {
    // An animation on scaled time would stand still from here on, and OnOpen would never come.
    engine::Time::SetTimeScale(0);
    Mgr().OpenWindow<Slide>();
    Slide* s = Slide::Instance();
    EXPECT_TRUE(s->hasOpen);
    EXPECT_EQ(s->n.preOpen, 1);
    EXPECT_EQ(s->n.initMsg, 1);
    EXPECT_EQ(s->n.open, 0);
    // The start position is set within the OpenWindow call, before any time has passed.
    EXPECT_FLOAT_EQ(s->transform()->localPosition().y, -1920);
    test::StepSeconds(0.25f);
    // A quarter of a second is half the animation, so y should be near half of -1920. The
    // tolerance allows for frames that do not end exactly at the middle.
    EXPECT_NEAR(s->transform()->localPosition().y, -960, 40);
    EXPECT_EQ(s->n.open, 0);
    // Brings the total to 0.55 seconds, past the 0.5 of the animation.
    test::StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(s->transform()->localPosition().y, 0);
    EXPECT_EQ(s->n.open, 1);
    // Zero means that no animation is held any more, so a later close has none to stop.
    EXPECT_EQ(s->tweener, 0u);

    // Closing slides back to defaultPos before it hides.
    Mgr().CloseWindow<Slide>();
    test::StepSeconds(0.25f);
    EXPECT_TRUE(s->gameObject()->activeSelf());
    EXPECT_EQ(s->n.close, 0);
    test::StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(s->transform()->localPosition().y, -1920);
    EXPECT_EQ(s->n.close, 1);
    EXPECT_FALSE(s->gameObject()->activeSelf());
}

TEST_F(WindowTest, OpeningDuringTheClosingAnimationStopsItAndStartsAfresh) {
    Mgr().OpenWindow<Slide>();
    // Long enough for the opening to end, so OnOpen has already been counted once before the
    // window is closed.
    test::StepSeconds(0.6f);
    Slide* s = Slide::Instance();
    Mgr().CloseWindow<Slide>();
    test::StepSeconds(0.2f);
    // The closing has 0.3 seconds left. If it went on, it would end during the next step and hide
    // the window that has just been opened again.
    Mgr().OpenWindow<Slide>();
    EXPECT_FLOAT_EQ(s->transform()->localPosition().y, -1920);  // from the reset values
    test::StepSeconds(0.6f);
    EXPECT_EQ(s->n.close, 0);  // the stopped closing never completed
    EXPECT_EQ(s->n.open, 2);
    EXPECT_TRUE(s->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(s->transform()->localPosition().y, 0);
}

TEST_F(WindowTest, ScaleAlphaAndCustomAnimations) {
    struct Case {
        const char* anim;
        bool animated;
    };
    for (const Case& c : {Case{"Scale", true}, Case{"Alpha", true}, Case{"ScaleAndAlpha", true}, Case{"Custom", false}}) {
        SCOPED_TRACE(c.anim);
        // Each case gives PopC a different template, and a window already built would keep its old
        // settings, so everything starts again.
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        Add<PopC>(json{{"openAnimType", c.anim}, {"closeAnimType", c.anim}, {"animTime", 0.2}});
        Mgr().OpenWindow<PopC>();
        PopC* w = PopC::Instance();
        const std::string anim = c.anim;
        // ScaleAndAlpha contains both words, so both sets of checks apply to it; Custom contains
        // neither.
        const bool scales = anim.find("Scale") != std::string::npos;
        const bool fades = anim.find("Alpha") != std::string::npos;
        // The starting values have to be in place as soon as OpenWindow returns, or the window
        // would show at full size or opacity for a frame.
        EXPECT_FLOAT_EQ(w->transform()->localScale().x, scales ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(w->canvasGroup->alpha(), fades ? 0.0f : 1.0f);
        // Custom has no animation behind it: the error is logged and OnOpen runs at once, so the
        // window still opens and closes.
        EXPECT_EQ(w->n.open, c.animated ? 0 : 1);
        EXPECT_EQ(engine::Log::Contains(engine::LogLevel::Error, "未实现"), !c.animated);
        test::StepSeconds(0.25f);
        EXPECT_EQ(w->n.open, 1);
        EXPECT_FLOAT_EQ(w->transform()->localScale().x, 1);
        EXPECT_FLOAT_EQ(w->canvasGroup->alpha(), 1);

        Mgr().CloseWindow<PopC>();
        EXPECT_EQ(w->n.close, c.animated ? 0 : 1);
        test::StepSeconds(0.25f);
        EXPECT_EQ(w->n.close, 1);
        EXPECT_FALSE(w->gameObject()->activeSelf());
        // The end values of the closing stay on the hidden window. Opening it again therefore has
        // to set its own start values.
        if (scales) {
            EXPECT_FLOAT_EQ(w->transform()->localScale().x, 0);
        }
        if (fades) {
            EXPECT_FLOAT_EQ(w->canvasGroup->alpha(), 0);
        }
    }
}

TEST_F(WindowTest, MasksSitBehindTheirWindowAndAreReused) {
    Mgr().OpenWindow<Masked1>();
    Mgr().OpenWindow<Masked2>();
    ASSERT_EQ(Mgr().maskItemViewList.size(), 2u);
    // The list owns the masks; these are plain pointers into it, used to tell later which mask is
    // taken again.
    MaskItemView* first = Mgr().maskItemViewList[0].get();
    MaskItemView* second = Mgr().maskItemViewList[1].get();
    Masked1* w1 = Masked1::Instance();
    EXPECT_EQ(w1->mask, first);
    EXPECT_EQ(first->State(), UIMaskState::Use);
    engine::Transform* m = first->ItemGO()->transform();
    EXPECT_EQ(m->gameObject()->name(), "Mask");
    EXPECT_EQ(m->parent(), w1->transform()->parent());
    // The mask comes directly before its window among the children of the canvas. Earlier siblings
    // are drawn first, so it covers what lies below the window but not the window itself.
    EXPECT_EQ(m->GetSiblingIndex() + 1, w1->transform()->GetSiblingIndex());
    EXPECT_EQ(second->ItemGO()->transform()->parent(), Masked2::Instance()->transform()->parent());

    Mgr().CloseWindow<Masked1>();
    Mgr().CloseWindow<Masked2>();
    EXPECT_EQ(first->State(), UIMaskState::None);
    EXPECT_FALSE(first->ItemGO()->activeSelf());
    // The window gives up its pointer when it closes, so it cannot touch a mask that another
    // window has taken since.
    EXPECT_EQ(w1->mask, nullptr);

    Mgr().OpenWindow<Masked2>();
    EXPECT_EQ(Mgr().maskItemViewList.size(), 2u);
    // The first free mask in the list is taken, whichever window had it before. Masked2 used the
    // second one earlier and now gets the first, and no third is made.
    EXPECT_EQ(Masked2::Instance()->mask, first);
    EXPECT_EQ(second->State(), UIMaskState::None);

    // Forgetting the windows and masks leaves an open window its mask: closing that window still
    // hides it, and touches none made afterwards.
    engine::GameObject* held = first->ItemGO();
    Masked2* forgotten = Masked2::Instance();
    Mgr().Clear();
    Mgr().OpenWindow<Masked1>();
    ASSERT_EQ(Mgr().maskItemViewList.size(), 1u);
    MaskItemView* fresh = Mgr().maskItemViewList[0].get();
    // Called on the window directly, since the manager no longer knows it.
    forgotten->DoClose(true);
    EXPECT_FALSE(held->activeSelf());
    EXPECT_EQ(fresh->State(), UIMaskState::Use);
    EXPECT_TRUE(fresh->ItemGO()->activeSelf());
}

TEST_F(WindowTest, TheCloseAreaClosesTheWindowLikeItsOwnCloseButton) {
    Masked1* w = Masked1::Instance();
    ASSERT_NE(w->emptyClose, nullptr);
    EXPECT_EQ(w->emptyClose->name(), "EmptyClose");
    // As the first child, the area lies behind the window's content, so the buttons in Root stay
    // in front of it and only clicks beside them reach it.
    EXPECT_EQ(w->emptyClose->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(w->emptyClose->layer(), w->gameObject()->layer());

    Mgr().OpenWindow<Masked1>();
    ASSERT_TRUE(w->emptyClose->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(w->hasOpen);
    // Masked1 has no closing animation, so it is hidden within the click itself.
    EXPECT_FALSE(w->gameObject()->activeSelf());
    EXPECT_EQ(Opened("Masked1"), 0);

    // The template's own close button (bound by name) does exactly the same.
    Mgr().OpenWindow<Masked1>();
    ASSERT_TRUE(w->transform()->Find("Root/btnClose")->gameObject()->GetComponent<engine::Button>()->Click());
    EXPECT_FALSE(w->hasOpen);
    // The counters include the closing through the empty area, so 2 means that each way ran the
    // closing steps exactly once.
    EXPECT_EQ(w->n.close, 2);
    EXPECT_EQ(w->n.clearMsg, 2);
}

TEST_F(WindowTest, ASecondInterfaceRootRemovesItself) {
    UIRootTwoD* root = UIRootTwoD::EnsureInstance();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->systemCanvas, nullptr);
    // Builds the template directly, going round EnsureInstance, which would only have returned the
    // existing root.
    engine::GameObject* again = engine::Instantiate(UIRootTwoD::kTemplate);
    ASSERT_NE(again, nullptr);
    // The duplicate has already removed itself when Instantiate returns, yet the pointer is not
    // null and can still be asked for its state.
    EXPECT_TRUE(again->destroyed());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Info, " UIRoot2D Already Awaked !!! "));
    EXPECT_EQ(UIRootTwoD::Instance(), root);
}

TEST_F(WindowTest, AStateSwitchClosesGroupsZeroToFourAndOpensItsWindow) {
    // PopC is in group 0 and PopB in group 2, so the first switch has to close windows of two
    // different groups.
    Mgr().OpenWindow<PopC>();
    Mgr().OpenWindow<PopB>();
    GameStateMgr::Instance().SwitchState(GameState::Loading);
    // The lists compared here hold exactly one name, so each switch must also close the window of
    // the state before it. These windows are not added by SetUp; their templates come from the
    // asset root.
    EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"LoadingWindow"}));
    GameStateMgr::Instance().SwitchState(GameState::Battle);
    EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"BattleWindow"}));
    GameStateMgr::Instance().SwitchState(GameState::GameOver);
    EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"GameOverWindow"}));
    GameStateMgr::Instance().SwitchState(GameState::Main);
    EXPECT_EQ(Mgr().openList, (std::vector<std::string>{"MainWindow"}));
}
