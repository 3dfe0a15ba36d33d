#pragma once
#include <string_view>

#include "engine/Routine.h"
#include "engine/ui/Text.h"
#include "framework/BaseWindowWrapper.h"
#include "framework/Util.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

// The short tip: a line of text that shows for closeTime seconds, plays its closing and closes
// itself half a second later. Every tip the game shows goes through ShowTip.
class MsgTipWindow : public BaseWindowWrapper<MsgTipWindow> {
public:
    engine::Text* txtTitle = nullptr;
    // Its trigger "Close" plays the closing.
    engine::Animator* m_anim = nullptr;
    engine::Button* btnClose = nullptr;
    // Seconds the tip has been shown.
    float curTime = 0;
    float closeTime = 1.5f;
    // The running close routine, or 0.
    engine::RoutineHandle coDelay = 0;

    // Fills the text's {0}, {1} … with the arguments and opens the tip. While a tip is showing only
    // the text changes; its timing goes on.
    template <class... A>
    static void ShowTip(std::string_view titleStr, const A&... args) {
        MsgTipWindow* tip = Instance();
        if (!tip) return;
        Util::SetText(tip->txtTitle, titleStr, args...);
        WindowMgr::Instance().OpenWindow<MsgTipWindow>();
    }

    void InitCtrl() override;
    void OnPreOpen() override { curTime = 0; }
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;
    // Skips the rest of the display time: the closing starts in the next frame.
    void OnCloseClick();
    void Update() override;
    engine::Routine Delay();
};
