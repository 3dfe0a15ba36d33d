/*
 * Turns a table row into one purchase offer and, on acceptance, into an order for a slot. SetData
 * draws the buyer and quantity, derives the coins and fills the widgets; OnAcceptClick saves those
 * same values and passes them on by message, so the player gets what was displayed. Without a
 * preceding SetData a click does nothing.
 */
#include "ui/OrderProxy.h"

#include <string>

#include "data/RefOrder.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/LocalAssetMgr.h"
#include "framework/LocalSave.h"
#include "framework/Send.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"
#include "scene/FactoryViewMgr.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"
#include "ui/OrderWindow.h"

OrderProxy::OrderProxy(engine::GameObject* item) : itemGO(item) {
    imgBuyer = Util::GetChildControl<engine::Image>(itemGO, "buyers");
    imgWeapon = Util::GetChildControl<engine::Image>(itemGO, "imgWeapon");
    txtNum = Util::GetChildControl<engine::Text>(itemGO, "number/txtNum");
    txtTitle = Util::GetChildControl<engine::Text>(itemGO, "txtTitle");
    txtContent = Util::GetChildControl<engine::Text>(itemGO, "txtContent");
    txtEXP = Util::GetChildControl<engine::Text>(itemGO, "Reward/txtEXP");
    txtCoin = Util::GetChildControl<engine::Text>(itemGO, "Reward/txtCoin");
    btnAccept = Util::GetChildControl<engine::Button>(itemGO, "btnAccept");
    if (btnAccept) btnAccept->AddListener(this, &OrderProxy::OnAcceptClick);
}

OrderProxy::~OrderProxy() {
    if (btnAccept) btnAccept->RemoveListener(this, &OrderProxy::OnAcceptClick);
}

// The row's coins pay for the row's own quantity, and an offer earns its share, with the fraction
// dropped. With needNum 20 and GetCoin 50, an offer of 7 gives 0.35 * 50 = 17.5, so 17. The row's
// needNum must not be zero.
int32_t OrderProxy::ScaledCoin(int32_t num, const RefOrder& row) {
    // Single precision, quantity divided first: the rewards the offers promise depend on it.
    const float share = static_cast<float>(num) / static_cast<float>(row.needNum);
    const float coin = share * static_cast<float>(row.GetCoin);
    return static_cast<int32_t>(coin);
}

void OrderProxy::SetData(const RefOrder& row, int32_t, int32_t slotIndex) {
    // Only the address is kept, so the row must outlive its use here.
    refOrder = &row;
    addOrderIndex = slotIndex;
    buyer = engine::Random::Range(1, 19);
    if (imgBuyer) imgBuyer->SetSprite(LocalAssetMgr::Instance().Load_UISprite("UI", "buyers/" + std::to_string(buyer)));
    if (FactoryViewMgr::Instance().isOnTeach()) {
        needNum = 1;
    } else {
        const OrderWindow* offers = OrderWindow::Created();
        const BattleWindow* battle = BattleWindow::Created();
        // Level 3 draws from the small range; level 4 draws from the large one unless isGetMost
        // holds.
        const bool small = (offers && offers->isGetMost()) || !battle || battle->Level() < 4;
        needNum = small ? engine::Random::Range(5, 9) : engine::Random::Range(11, 29);
    }
    // The name serves both the texts and the sprite path below, so renaming an enum value also
    // changes which picture is requested.
    const std::string kind(engine::EnumName(row.needType));
    if (txtNum) txtNum->SetText(std::to_string(needNum));
    if (txtTitle) txtTitle->SetText("Purchase:" + kind);
    if (txtContent)
        txtContent->SetText("LV" + std::to_string(row.level) + " " + kind + " x" + std::to_string(needNum));
    // Experience is not scaled: a small and a large offer of one row pay the same.
    getEXP = row.GetEXP;
    getCoin = ScaledCoin(needNum, row);
    if (txtEXP) txtEXP->SetText(std::to_string(getEXP));
    if (txtCoin) txtCoin->SetText(std::to_string(getCoin));
    if (imgWeapon)
        imgWeapon->SetSprite(
            LocalAssetMgr::Instance().Load_UISprite("UI", "order/" + kind + "-" + std::to_string(row.level)));
}

void OrderProxy::OnAcceptClick() {
    if (!refOrder) return;
    Send::SendMsg(SendType::OnOrderAccept);
    const std::string record = OrderRecord{refOrder->orderID, needNum, getEXP, getCoin}.Text();
    // Stored before the slot shows it: the record and the slot always agree.
    LocalSave::SetString(AddOrderProxy::RecordKey(addOrderIndex), record);
    // BattleWindow::FreshAddOrder unpacks these by position and exact type: order number, slot
    // index, record string.
    Send::SendMsg(SendType::FreshAddOrder, MsgArgs{refOrder->orderID, addOrderIndex, record});
    // Small draws stay below 10 and large ones start at 11, so this picks out the large orders.
    if (needNum > 10)
        if (OrderWindow* offers = OrderWindow::Created()) offers->SetIsGetMost(true);
    if (FactoryViewMgr::Instance().isOnTeach())
        if (BattleWindow* battle = BattleWindow::Created()) battle->ShowUpFinger();
    WindowMgr::Instance().CloseWindow<OrderWindow>();
}
