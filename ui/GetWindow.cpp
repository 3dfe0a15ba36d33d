/*
 * Shows the coins and experience handed over through GetCoin, and closes itself on a click. OnOpen
 * reads the two numbers once, so GetCoin has to run before the window opens.
 */
#include "ui/GetWindow.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"

void GetWindow::GetCoin(int32_t coin, int32_t exp) {
    Coin = coin;
    EXP = exp;
}

void GetWindow::InitCtrl() {
    txtCoin = Util::GetChildControl<engine::Text>(gameObject(), "Root/background/Building/txtCoin");
    txtEXP = Util::GetChildControl<engine::Text>(gameObject(), "Root/background/Building/txtEXP");
    btnClose = Util::GetChildControl<engine::Button>(gameObject(), "Root/btnClose");
}

void GetWindow::OnOpen() {
    if (txtCoin) txtCoin->SetText(std::to_string(Coin));
    if (txtEXP) txtEXP->SetText(std::to_string(EXP));
}

void GetWindow::InitMsg() {
    if (btnClose) btnClose->AddListener(this, &GetWindow::OnCloseClick);
}

void GetWindow::ClearMsg() {
    // Undoes the registration of InitMsg with the same object and method, so the button keeps no
    // call into this window.
    if (btnClose) btnClose->RemoveListener(this, &GetWindow::OnCloseClick);
}

void GetWindow::OnCloseClick() { WindowMgr::Instance().CloseWindow<GetWindow>(); }
