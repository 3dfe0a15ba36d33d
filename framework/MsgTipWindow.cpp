/*
 * Counts the display time in Update, then triggers the closing animation and starts Delay, which
 * closes the window. The handle coDelay ties the steps together: while it is non-zero, Update and
 * OnCloseClick do nothing. OnOpen stops a routine left from an earlier showing, which would
 * otherwise close the newly opened tip.
 */
#include "framework/MsgTipWindow.h"

#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/CoDelegator.h"

void MsgTipWindow::InitCtrl() {
    txtTitle = Util::GetChildControl<engine::Text>(gameObject(), "Root/imgBG/txtTitle");
    m_anim = Util::GetChildControl<engine::Animator>(gameObject(), "Root/imgBG");
    btnClose = Util::GetChildControl<engine::Button>(gameObject(), "Root/btnClose");
}

void MsgTipWindow::OnOpen() {
    if (m_anim) m_anim->Rebind();
    if (coDelay) {
        CoDelegator::StopCoroutineEx(coDelay);
        coDelay = 0;
    }
}

void MsgTipWindow::InitMsg() {
    if (btnClose) btnClose->AddListener(this, &MsgTipWindow::OnCloseClick);
}

void MsgTipWindow::ClearMsg() {
    if (btnClose) btnClose->RemoveListener(this, &MsgTipWindow::OnCloseClick);
}

void MsgTipWindow::OnCloseClick() {
    if (!coDelay) curTime = closeTime;
}

void MsgTipWindow::Update() {
    if (coDelay) return;
    curTime += engine::Time::deltaTime();
    if (curTime >= closeTime) {
        curTime = 0;
        if (m_anim) m_anim->SetTrigger("Close");
        coDelay = CoDelegator::Coroutine(Delay());
    }
}

engine::Routine MsgTipWindow::Delay() {
    co_await engine::WaitForSeconds{0.5f};
    WindowMgr::Instance().CloseWindow<MsgTipWindow>();
    CoDelegator::StopCoroutineEx(coDelay);
    // Zero again means that no closing is running, so the next opening has nothing to stop.
    coDelay = 0;
}
