/*
 * Runs one buy sign: SetData gives it a floor kind and a price, coin changes update its look, and
 * a tap pays and posts the upgrade that gets the floor built. The price kept in needMoney serves
 * both the look and the purchase, so the two agree on what is affordable.
 */
#include "scene/FloorUnlockProxy.h"

#include "engine/GameObject.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "framework/MsgTipWindow.h"
#include "framework/Send.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryViewMgr.h"

Hook<void()> FloorUnlockProxy::showAddFinger;

FloorUnlockProxy::FloorUnlockProxy(engine::GameObject* sign) : itemGO(sign) {
    txtCoin = Util::GetChildControl<engine::Text3D>(sign, "unlock-UI/capacity-4/imgBG/imgCoin/txtCoin");
    btnUnlock = Util::GetChildControl<engine::Button>(sign, "unlock-UI/capacity-4/imgBG/btnUnlock");
    // Built from the two controls found above, so it has to come after them.
    look = BuySignLook(btnUnlock, txtCoin);
    InitMsg();
}

void FloorUnlockProxy::InitMsg() {
    if (btnUnlock) btnUnlock->AddListener(this, &FloorUnlockProxy::OnUnlockClick);
}

void FloorUnlockProxy::ClearMsg() {
    if (btnUnlock) btnUnlock->RemoveListener(this, &FloorUnlockProxy::OnUnlockClick);
}

void FloorUnlockProxy::SetData(FloorType type, int32_t price) {
    floorType = type;
    needMoney = price;
    if (txtCoin) txtCoin->SetText(ToolMgr::Instance().ACNum(needMoney, false, 3));
    // Compares against needMoney, so the new price must be stored first. The sign is activated
    // last, with text and look already right.
    OnCoinChange();
    itemGO->SetActive(true);
}

// Having exactly the price is enough: at a price of 500, 499 coins fall short and 500 do.
void FloorUnlockProxy::OnCoinChange() { look.Show(CurrencyMgr::Instance().Coin() >= needMoney); }

int32_t FloorUnlockProxy::GetFloorID(FloorType type) {
    switch (type) {
        case FloorType::Sword:
        case FloorType::Axe:
        case FloorType::Shield:
        case FloorType::Dagger:
        case FloorType::Ring: return static_cast<int32_t>(type);
        default: return -1;
    }
}

void FloorUnlockProxy::OnUnlockClick() {
    CurrencyMgr& currency = CurrencyMgr::Instance();
    if (currency.Coin() >= needMoney) {
        // Paid before the post, so coins the new floor hands over while being built add to the
        // reduced balance instead of being overwritten.
        currency.SetCoin(currency.Coin() - needMoney);
        // The model raises the floor to level 1 and posts OnFloorUnlock inside this post, so the
        // floor is built and the next sign shown before this one hides.
        Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{GetFloorID(floorType)});
        itemGO->SetActive(false);
        engine::Analytics::CustomEvent("Build", {});
    } else {
        MsgTipWindow::ShowTip("Not Much Money");
    }
    // The tutorial points at the first order slot while the factory has at most one floor.
    FactoryViewMgr& views = FactoryViewMgr::Instance();
    // Reached after a failed tap too. The count already includes a floor just bought: the first
    // purchase gives 1 and shows the hint, the second gives 2 and doesn't.
    if (views.isOnTeach() && views.GetGetCurrentFloorCount() <= 1) showAddFinger();
}
