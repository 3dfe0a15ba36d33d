/*
 * Runs the upgrade panel: it pairs the template's rows with the building table by position and
 * shows those of the building asked for. InitCtrl copies the table into refbuildDic and makes an
 * UpgradeProxy for each template row. OpenFor opens the window and calls UpgradeInfoFresh, which
 * binds the rows to their buildings and connects the buttons of the matching ones. While the panel
 * is open, a coin change repaints just the affordable look of shown rows. Closing disconnects the
 * row buttons again.
 */
#include "ui/UpgradeWindow.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "framework/Send.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"
#include "model/FactoryInfo.h"
#include "model/FactoryMgr.h"
#include "model/FloorInfo.h"
#include "ui/BattleWindow.h"

void UpgradeWindow::InitCtrl() {
    btnClose = Util::GetChildControl<engine::Button>(gameObject(), "Root/BG/BG/btnClose");
    item = transform()->Find("Root/BG/BG/Item");
    if (!btnClose) engine::Log::Error("UpgradeWindow: the template has no Root/BG/BG/btnClose");
    if (!item) engine::Log::Error("UpgradeWindow: the template has no Root/BG/BG/Item");
    // The table copy comes first, because BuildInit compares its row count with it.
    DicInit();
    BuildInit();
}

void UpgradeWindow::DicInit() {
    refbuildDic.Clear();
    int32_t position = 0;
    for (const auto& [id, row] : RefBuild::cacheMap) refbuildDic.Set(position++, row);
}

void UpgradeWindow::BuildInit() {
    upgradeDic.Clear();
    if (!item) return;
    for (int32_t i = 0; i < item->childCount(); ++i)
        upgradeDic.Set(i, std::make_unique<UpgradeProxy>(item->GetChild(i)->gameObject(), i));
    // Row i stands for building row i: a row without one, or a building without a row, is a broken
    // template or table.
    if (upgradeDic.size() != refbuildDic.size())
        engine::Log::Error("UpgradeWindow: the template has " + std::to_string(upgradeDic.size()) +
                           " rows for the building table's " + std::to_string(refbuildDic.size()));
}

// The row buttons are not connected here but in UpgradeInfoFresh, once the building is known.
void UpgradeWindow::InitMsg() {
    if (btnClose) btnClose->AddListener(this, &UpgradeWindow::OnCloseClick);
    Send::RegisterMsg(SendType::CoinChange, {this, &UpgradeWindow::CoinChange});
}

void UpgradeWindow::ClearMsg() {
    if (btnClose) btnClose->RemoveListener(this, &UpgradeWindow::OnCloseClick);
    Send::UnregisterMsg(SendType::CoinChange, {this, &UpgradeWindow::CoinChange});
    // However the panel closes, no row answers until it is opened on a building again.
    for (auto& [position, row] : upgradeDic) row->ClearData();
}

void UpgradeWindow::UpgradeInfoFresh(BuildType kind, int32_t index) {
    for (auto& [position, row] : upgradeDic) {
        const auto* building = refbuildDic.Find(position);
        if (!building) {
            row->itemGO->SetActive(false);
            continue;
        }
        // Hidden rows are bound too, but the price and the look are worked out for matching rows
        // alone.
        row->SetData(*building, index);
        if ((*building)->buildType == kind) {
            row->Fresh();
            row->Show(kind);
            row->InitMsg();
        } else {
            row->Show(kind);
            row->ClearMsg();
        }
    }
}

void UpgradeWindow::OnCloseClick() {
    Send::SendMsg(SendType::OnOtherWindowClose);
    if (BattleWindow* battle = BattleWindow::Created()) battle->isOnBattle = true;
    for (auto& [position, row] : upgradeDic) row->ClearMsg();
    WindowMgr::Instance().CloseWindow<UpgradeWindow>();
}

void UpgradeWindow::CoinChange(const MsgArgs&) {
    // The balance does not alter a price, so a full Fresh is not needed. Hidden rows can be
    // skipped because they get one before they are shown.
    for (auto& [position, row] : upgradeDic)
        if (row->refBuild && row->itemGO->activeSelf()) row->FreshAffordable();
}

// The pointers belong to upgradeDic and hold until BuildInit rebuilds it.
std::vector<const UpgradeProxy*> UpgradeWindow::ShownRows() const {
    std::vector<const UpgradeProxy*> shown;
    for (const auto& [position, row] : upgradeDic)
        if (row->itemGO->activeSelf()) shown.push_back(row.get());
    return shown;
}

void UpgradeWindow::OpenFor(BuildType kind, int32_t index) {
    WindowMgr::Instance().OpenWindow<UpgradeWindow>();
    // Created() is asked after the opening, as the panel may not exist before it; without a panel
    // nothing is filled.
    if (UpgradeWindow* panel = Created()) panel->UpgradeInfoFresh(kind, index);
}

void UpgradeWindow::OpenForLowestFloor() { OpenFor(LowestFloor(), 0); }

BuildType UpgradeWindow::LowestFloor() {
    const FactoryInfo* factory = FactoryMgr::Instance().GetCurrentFactoryInfo();
    if (!factory) return BuildType::Sword;
    // Floors are bought in kind order, so the first of the lowest is always the next one to build
    // (level 0, whose price is the sign's) or the one furthest behind.
    const FloorInfo* lowest = nullptr;
    // The outer loop fixes the order by kind whatever the order of FloorDic, and the strict
    // comparison keeps the earlier kind on a tie: levels 3, 2, 2 choose the second.
    for (int32_t kind = static_cast<int32_t>(BuildType::Sword); kind <= static_cast<int32_t>(BuildType::Ring); ++kind)
        for (const auto& [id, floor] : factory->FloorDic())
            if (static_cast<int32_t>(floor->floorType()) == kind && (!lowest || floor->level() < lowest->level()))
                lowest = floor.get();
    // The cast goes through the number, so FloorType and BuildType must number the floors alike.
    return lowest ? static_cast<BuildType>(static_cast<int32_t>(lowest->floorType())) : BuildType::Sword;
}
