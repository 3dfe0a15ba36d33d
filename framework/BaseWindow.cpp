/*
 * Takes a window through its life: Awake builds the fixed parts, then DoOpen and DoClose flip
 * hasOpen and call the overridable steps around an animation. OnOpen and an animated OnClose are
 * reached from the tween's completion callback, or directly when the settings ask for no tween, so
 * hiding the object and giving back the mask wait for the closing animation. Each new animation
 * first stops the running one, whose completion step is then skipped.
 */
#include "framework/BaseWindow.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "framework/LocalAssetMgr.h"
#include "framework/MaskItemView.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"

using engine::Vec3;

WindowInfo* BaseWindow::windowInfo() {
    if (!m_windowInfo) m_windowInfo = Util::AddMissingComponent<WindowInfo>(gameObject());
    return m_windowInfo;
}

std::string BaseWindow::WindowName() const {
    int status = 0;
    // typeid(*this) yields the runtime class, so a subclass gets its own name without an override.
    // The demangled buffer is malloc memory and must be freed; free accepts the null left by a
    // failure.
    char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string n = status == 0 && demangled ? demangled : typeid(*this).name();
    std::free(demangled);
    std::size_t colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
}

// canvasGroup is not assigned until InitCtrl has returned, so overrides of InitCtrl cannot rely on
// it. Buttons are bound last, which also covers those that InitCtrl adds below this object.
void BaseWindow::Awake() {
    AddClose();
    InitCtrl();
    canvasGroup = Util::AddMissingComponent<engine::CanvasGroup>(gameObject());
    BindTemplateButtons();
}

void BaseWindow::AddClose() {
    // emptyClose doubles as the guard against adding a second close area.
    if (!windowInfo()->closeOnEmpty || emptyClose) return;
    const engine::Template* t = LocalAssetMgr::Instance().Load_UIPrefab("WindowClose");
    if (!t) return;
    engine::GameObject* area = engine::Instantiate(*t, transform());
    if (!area) return;
    area->SetLayer(gameObject()->layer());
    area->SetName("EmptyClose");
    // First child: drawn behind the content, so only taps outside the content reach it.
    area->transform()->SetAsFirstSibling();
    emptyClose = area;
    if (auto* button = area->GetComponent<engine::Button>()) {
        button->RemoveAllListeners();
        button->AddListener(this, &BaseWindow::CloseWindow);
    }
}

void BaseWindow::BindTemplateButtons() {
    std::vector<engine::Button*> buttons;
    gameObject()->GetComponentsInChildren(buttons, true);
    for (engine::Button* b : buttons)
        for (const std::string& name : b->onClickNames())
            if (!BindTemplateHandler(*b, name))
                engine::Log::Warning(WindowName() + ": no handler " + name + " for the button " +
                                     b->transform()->Path());
}

// The base knows a single name. An override that does not fall back to this version loses
// CloseWindow for its template buttons.
bool BaseWindow::BindTemplateHandler(engine::Button& button, std::string_view name) {
    if (name == "CloseWindow") {
        button.AddListener(this, &BaseWindow::CloseWindow);
        return true;
    }
    return false;
}

// Final step of a close. An override has to call this version, or the window stays visible and
// keeps its mask.
void BaseWindow::OnClose() {
    if (mask) {
        mask->ClearData();
        mask = nullptr;
    }
    gameObject()->SetActive(false);
}

void BaseWindow::CloseWindow() { WindowMgr::Instance().CloseWindow(WindowName()); }

// Does nothing when already open. ResetWindow comes first because the last closing animation may
// have left the scale or alpha at 0. Without an opening tween, OnOpen runs inside PlayOpenAnim and
// therefore before the mask is fetched.
void BaseWindow::DoOpen() {
    if (hasOpen) return;
    hasOpen = true;
    ResetWindow();
    OnPreOpen();
    InitMsg();
    gameObject()->SetActive(true);
    PlayOpenAnim();
    AddMask();
}

void BaseWindow::DoClose(bool needPlay) {
    if (!hasOpen) return;
    // Cleared before the steps run, so a repeated close returns above, and hasOpen is already
    // false while the closing animation still plays.
    hasOpen = false;
    ClearMsg();
    OnPreClose();
    if (needPlay) PlayCloseAnim();
    else OnClose();
}

void BaseWindow::ResetWindow() {
    transform()->SetLocalPosition(windowInfo()->openPos);
    transform()->SetLocalScale(Vec3::One());
    if (canvasGroup) canvasGroup->SetAlpha(1);
}

// The ids are zeroed here because the done callbacks, which otherwise do it, do not run for a
// killed tween.
void BaseWindow::StopAnim() {
    if (tweener) engine::Tween::Kill(tweener, false);
    if (sideTweener_) engine::Tween::Kill(sideTweener_, false);
    tweener = 0;
    sideTweener_ = 0;
}

void BaseWindow::PlayOpenAnim() {
    StopAnim();
    WindowInfo& info = *windowInfo();
    const float time = info.animTime;
    // The ids are cleared before OnOpen: if OnOpen closes the window, the closing tween stores a
    // new id that must not be wiped afterwards.
    auto done = [this] {
        tweener = 0;
        sideTweener_ = 0;
        OnOpen();
    };
    engine::Transform* t = transform();
    switch (info.openAnimType) {
        case OpenAnimType::Position:
            // ResetWindow has just placed the window at openPos, so it is moved to the starting
            // point before the tween begins.
            t->SetLocalPosition(info.defaultPos);
            tweener = engine::Tween::LocalMove(t, info.openPos, time, engine::Ease::Linear, done);
            break;
        case OpenAnimType::Scale:
            t->SetLocalScale(Vec3::Zero());
            tweener = engine::Tween::Scale(t, Vec3::One(), time, engine::Ease::Linear, done);
            break;
        case OpenAnimType::Alpha:
            canvasGroup->SetAlpha(0);
            tweener = engine::UiTweens::Fade(canvasGroup, 1, time, engine::Ease::Linear, done);
            break;
        case OpenAnimType::ScaleAndAlpha:
            canvasGroup->SetAlpha(0);
            t->SetLocalScale(Vec3::Zero());
            tweener = engine::Tween::Scale(t, Vec3::One(), time, engine::Ease::Linear, done);
            // The fade carries no callback; the scale alone reports completion, so OnOpen runs
            // once.
            sideTweener_ = engine::UiTweens::Fade(canvasGroup, 1, time);
            break;
        case OpenAnimType::Custom:
            OnOpen();
            engine::Log::Error("未实现");
            break;
        case OpenAnimType::None:
        default:
            OnOpen();
            break;
    }
}

void BaseWindow::PlayCloseAnim() {
    StopAnim();
    WindowInfo& info = *windowInfo();
    const float time = info.animTime;
    auto done = [this] {
        tweener = 0;
        sideTweener_ = 0;
        OnClose();
    };
    engine::Transform* t = transform();
    switch (info.closeAnimType) {
        case OpenAnimType::Position:
            // Position restarts from openPos. The fade continues from the current alpha instead:
            // closing at alpha 0.6 goes from 0.6 to 0.
            t->SetLocalPosition(info.openPos);
            tweener = engine::Tween::LocalMove(t, info.defaultPos, time, engine::Ease::Linear, done);
            break;
        case OpenAnimType::Scale:
            tweener = engine::Tween::Scale(t, Vec3::Zero(), time, engine::Ease::Linear, done);
            break;
        case OpenAnimType::Alpha:
            tweener = engine::UiTweens::Fade(canvasGroup, 0, time, engine::Ease::Linear, done);
            break;
        case OpenAnimType::ScaleAndAlpha:
            tweener = engine::Tween::Scale(t, Vec3::Zero(), time, engine::Ease::Linear, done);
            sideTweener_ = engine::UiTweens::Fade(canvasGroup, 0, time);
            break;
        case OpenAnimType::Custom:
            // Finishes the close at once, so the window is still hidden and its mask given back.
            OnClose();
            engine::Log::Error("未实现");
            break;
        case OpenAnimType::None:
        default:
            OnClose();
            break;
    }
}

void BaseWindow::AddMask() {
    if (!windowInfo()->mask) return;
    // Reopening during a closing animation kills that tween before OnClose runs, so the earlier
    // mask can still be held here and is given back first.
    if (mask) mask->ClearData();
    mask = WindowMgr::Instance().GetMaskView(transform());
}
