#pragma once
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Tween.h"
#include "framework/WindowInfo.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
}  // namespace engine

class MaskItemView;

// Base of every window: an interface object made from "ui/Win_" + its class name, kept for the
// run and opened and closed through WindowMgr. Subclasses react through the overridable steps.
class BaseWindow : public engine::Behaviour {
public:
    // The close area behind the content, when the window's settings ask for one.
    engine::GameObject* emptyClose = nullptr;
    // The mask held while open, or nullptr.
    MaskItemView* mask = nullptr;
    bool hasOpen = false;
    // The running opening or closing animation, or 0.
    engine::TweenId tweener = 0;
    // Group transparency of the window; found on the object or added at creation.
    engine::CanvasGroup* canvasGroup = nullptr;

    // The window's settings, looked up on first use (defaults are added when the object has none).
    WindowInfo* windowInfo();
    // The class name: the window's name for WindowMgr and its template.
    virtual std::string WindowName() const;

    // Overridable steps. The base versions do nothing, except OnClose (gives the mask back and
    // hides the window) and CloseWindow (closes it through WindowMgr).
    virtual void InitCtrl() {}
    virtual void DestroyUI() {}
    virtual void OnPreOpen() {}
    virtual void OnOpen() {}
    virtual void OnPreClose() {}
    virtual void OnClose();
    virtual void InitMsg() {}
    virtual void ClearMsg() {}
    virtual void InitBtn() {}
    virtual void CloseWindow();

    // Opening and closing as WindowMgr drives them.
    void DoOpen();
    void DoClose(bool needPlay);

    // Creation step, run when the object is made (before WindowMgr hides it): close area, InitCtrl,
    // canvas group, then the buttons whose template names a handler.
    void Awake() override;

protected:
    // Binds a button handler named in the template ({"type":"Button","onClick":"OnUpgradeClick"}).
    // Returns false for a name the window does not know.
    virtual bool BindTemplateHandler(engine::Button& button, std::string_view name);

private:
    void AddClose();
    void ResetWindow();
    void PlayOpenAnim();
    void PlayCloseAnim();
    void StopAnim();
    void AddMask();
    void BindTemplateButtons();

    WindowInfo* m_windowInfo = nullptr;
    // The transparency fade that runs beside a ScaleAndAlpha scale; stopped with it.
    engine::TweenId sideTweener_ = 0;
};
