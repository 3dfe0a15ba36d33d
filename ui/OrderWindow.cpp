/*
 * Draws customer offers from the order table and deals them out to the offer items. An opening
 * empties the candidate list, makes proxies for items that have none, gathers the rows that suit
 * the factory and fills the proxies from that list. BattleWindow supplies the table, so nothing is
 * drawn without it; closing and accepting both set its isOnBattle flag again. OnOpen has to run
 * before a draw, because GetRandomOrder appends to orderList without clearing it.
 */
#include "ui/OrderWindow.h"

#include <utility>

#include "data/RefOrder.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/ui/Button.h"
#include "framework/LocalSave.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"
#include "model/FactoryMgr.h"
#include "scene/FactoryViewMgr.h"
#include "ui/BattleWindow.h"

namespace {
// The tutorial's order: one sword of level 2.
constexpr int32_t kTutorialOrder = 100;
// A floor at this level makes board weapons of the top tier itself.
constexpr int32_t kTopFloorLevel = 20;
}  // namespace

void OrderWindow::SetIsGetMost(bool value) {
    m_isGetMost = value;
    LocalSave::SetBool(GETMOST, value);
}

void OrderWindow::InitCtrl() {
    btnClose = Util::GetChildControl<engine::Button>(gameObject(), "Root/background/btnClose");
    order = transform()->Find("Root/background/Order");
    // Loading goes through the setter, which writes the value straight back, so a key that was
    // absent is stored as false from here on.
    SetIsGetMost(LocalSave::GetBool(GETMOST, false));
}

void OrderWindow::OnOpen() {
    orderList.clear();
    OnOrderOpen();
}

void OrderWindow::InitMsg() {
    if (btnClose) btnClose->AddListener(this, &OrderWindow::OnCloseClick);
    Send::RegisterMsg(SendType::OnOrderAccept, {this, &OrderWindow::OnOrderAccept});
}

void OrderWindow::ClearMsg() {
    if (btnClose) btnClose->RemoveListener(this, &OrderWindow::OnCloseClick);
    Send::UnregisterMsg(SendType::OnOrderAccept, {this, &OrderWindow::OnOrderAccept});
}

void OrderWindow::OnOrderOpen() {
    if (order)
        for (int32_t i = 0; i < order->childCount(); ++i)
            if (!orderDic.Find(i)) orderDic[i] = std::make_unique<OrderProxy>(order->GetChild(i)->gameObject());
    GetRandomOrder(addOrderIndex);
}

bool OrderWindow::IsCandidate(const RefOrder& row, int32_t floorLevel) {
    const int32_t boardLevel = row.level - 1;
    // At floor level 20 the range below asks for board levels 5 and 6, so rows of level 5 (board
    // level 4) are let in here.
    if (floorLevel == kTopFloorLevel && row.level == 5) return true;
    // Integer division gives the floor's tier: at floor level 7 it is 1, so board levels 2 and 3
    // pass, which are row levels 3 and 4.
    return floorLevel / 5 < boardLevel && boardLevel < floorLevel / 5 + 3;
}

void OrderWindow::GetRandomOrder(int32_t addIndex) {
    const BattleWindow* battle = BattleWindow::Created();
    // Without the main screen the items keep whatever they showed before.
    if (!battle) return;
    if (FactoryViewMgr::Instance().isOnTeach()) {
        for (const auto& [id, row] : battle->refOrderDic)
            if (id == kTutorialOrder) {
                orderList.push_back(row);
                break;
            }
    } else {
        const int32_t limit = FactoryViewMgr::Instance().GetGetCurrentFloorCount() * 100 + 100;
        const FactoryMgr& factories = FactoryMgr::Instance();
        for (const auto& [id, row] : battle->refOrderDic) {
            // Relies on the table being walked in ascending id: with two floors the limit is 300,
            // and the first id at or past it ends the search.
            if (id >= limit) break;
            if (IsCandidate(*row, factories.GetFloorLevelFromID(static_cast<int32_t>(row->needType))))
                orderList.push_back(row);
        }
    }
    const bool tutorial = FactoryViewMgr::Instance().isOnTeach();
    for (auto& [k, proxy] : orderDic) {
        // An offer that no candidate can fill is not shown.
        const bool filled = tutorial ? !orderList.empty() : static_cast<std::size_t>(k) < orderList.size();
        if (proxy->itemGO) proxy->itemGO->SetActive(filled);
        if (!filled) {
            proxy->refOrder = nullptr;
            continue;
        }
        // In the tutorial every item shows the same order.
        if (tutorial) {
            proxy->SetData(*orderList.front(), 0, addIndex);
            continue;
        }
        const auto count = static_cast<int32_t>(orderList.size());
        // A partial shuffle: the pick comes from position k on, and the swap below parks it at k,
        // where later items no longer draw. So no list entry is offered twice in one opening.
        const int32_t r = engine::Random::Range(k, count - 1);
        proxy->SetData(*orderList[static_cast<std::size_t>(r)], 0, addIndex);
        std::swap(orderList[static_cast<std::size_t>(k)], orderList[static_cast<std::size_t>(r)]);
    }
}

void OrderWindow::OnCloseClick() {
    if (BattleWindow* battle = BattleWindow::Created()) battle->isOnBattle = true;
    WindowMgr::Instance().CloseWindow<OrderWindow>();
}

void OrderWindow::OnOrderAccept(const MsgArgs&) {
    if (BattleWindow* battle = BattleWindow::Created()) battle->isOnBattle = true;
}
