/*
 * Sells, runs and upgrades one mine shaft. The constructor binds the scene objects and sets the
 * level, then creates the miner and its level table before Fresh uses them. A shaft at level 0
 * shows its price and ignores taps until OnUnlockClick takes the coins. Unlocking and Upgrade both
 * raise the level and go through StartWork, which hands the level's row to the Tunnel and sets a
 * closed miner digging.
 */
#include "scene/MineInfo.h"

#include <string>

#include "data/RefBuild.h"
#include "data/RefFloorLevel.h"
#include "data/RefMiner.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "framework/MsgTipWindow.h"
#include "framework/Persist.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/UpgradeArrow.h"

namespace {
std::string LevelKey(int32_t index) { return std::string(MineInfo::MINELEVEL) + std::to_string(index); }

// Holds for n up to 9, since the next power no longer fits in int32_t. Zero or a negative n gives
// 1.
int32_t Pow10(int32_t n) {
    int32_t p = 1;
    for (int32_t i = 0; i < n; ++i) p *= 10;
    return p;
}
}  // namespace

MineInfo::MineInfo(engine::GameObject* go, FactoryView* view, int32_t idx)
    : itemGO(go), trans(go->transform()), factoryView(view), index(idx) {
    wood = trans->Find("Wood");
    upgradeArrow = trans->Find("upgrade");
    unlockUI = trans->Find("capacity-4");
    txtCoin = Util::GetChildControl<engine::Text3D>(trans, "capacity-4/imgBG/imgProgressBG/txtProgress (1)");
    btnUnlock = Util::GetChildControl<engine::Button>(trans, "capacity-4/imgBG/imgProgressBG (1)");
    signLook = BuySignLook(btnUnlock, txtCoin);
    col = go->GetComponent<engine::Collider>();

    SetLevel(SavedLevel(LevelKey(index), index == 0 ? 1 : 0, 0,
                        FactoryMgr::Instance().GetBuildMaxLevel(BuildType::Mine)));
    InitMsg();
    DicInit();

    if (m_Level <= 0) {
        SetTapTargets(false);
        if (unlockUI) unlockUI->gameObject()->SetActive(true);
        // Shaft 1 costs 500 * 10 = 5000 and shaft 2 costs 50000. The price is set just for a shaft
        // still locked; OnCoinChange and OnUnlockClick compare the coins with it.
        needMoney = 500.0f * static_cast<float>(Pow10(index));
        if (txtCoin) txtCoin->SetText(ToolMgr::Instance().ACNum(needMoney, false, 3));
    } else if (wood) {
        wood->gameObject()->SetActive(false);
    }
    Fresh();
    OnCoinChange();
}

void MineInfo::SetLevel(int32_t value) { Persist(LevelKey(index), m_Level, value); }

void MineInfo::InitMsg() {
    if (btnUnlock) btnUnlock->AddListener(this, &MineInfo::OnUnlockClick);
}

void MineInfo::ClearMsg() {
    if (btnUnlock) btnUnlock->RemoveListener(this, &MineInfo::OnUnlockClick);
}

void MineInfo::DicInit() {
    if (index < 0 || index >= static_cast<int32_t>(offset.size()))
        engine::Log::Error("MineInfo: shaft " + std::to_string(index) + " has no place beside the minecars");
    engine::Vec3 standAt = index >= 0 && index < static_cast<int32_t>(offset.size()) ? offset[index] : engine::Vec3{};
    tunnel = std::make_unique<Tunnel>(itemGO, this, standAt);
    minerDic.Clear();
    // The map borrows its row pointers from RefMiner::cacheMap, so those rows must stay alive as
    // long as the shaft uses them.
    for (const auto& [lvl, row] : RefMiner::cacheMap) minerDic[lvl] = row.get();
}

// Gives null for a level without a row. Fresh then leaves the Tunnel's last settings in place, and
// GetMineNum and GetMineTime return 0.
const RefMiner* MineInfo::Row() const {
    const RefMiner* const* row = minerDic.Find(m_Level);
    if (row && *row) return *row;
    if (reportedLevel_ != m_Level) {
        reportedLevel_ = m_Level;
        engine::Log::Error("MineInfo: the miner table has no row for level " + std::to_string(m_Level));
    }
    return nullptr;
}

void MineInfo::Fresh() {
    // A locked shaft has no row to apply; leaving here keeps level 0 from being reported as
    // missing.
    if (m_Level == 0) return;
    if (const RefMiner* row = Row()) tunnel->SetData(row->needTime, row->takeNum, m_Level);
}

void MineInfo::Update() { tunnel->Update(); }

void MineInfo::StartWork() {
    if (m_Level <= 0) return;
    if (wood) wood->gameObject()->SetActive(false);
    if (unlockUI) unlockUI->gameObject()->SetActive(false);
    // Comes before the state change so that the first dig already has its length and load size. A
    // miner already at work receives the new values from an upgrade without being restarted.
    Fresh();
    if (tunnel->minerState == MinerState::Close) {
        OnCoinChange();
        SetTapTargets(true);
        tunnel->ChangeState(MinerState::Mining);
    }
}

void MineInfo::SetTapTargets(bool enabled) {
    // GetComponent gave a single collider for col; walking the component list reaches the others
    // as well.
    for (const auto& c : itemGO->components())
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) collider->SetEnabled(enabled);
}

void MineInfo::Upgrade() {
    SetLevel(m_Level + 1);
    StartWork();
}

void MineInfo::OnCoinChange() {
    if (m_Level <= 0) signLook.Show(CurrencyMgr::Instance().Coin() >= needMoney);
    RefreshUpgradeArrow(upgradeArrow, FactoryMgr::Instance().GetCurrentFactoryInfo(), BuildType::Mine, m_Level, index);
}

void MineInfo::OnUnlockClick() {
    CurrencyMgr& coins = CurrencyMgr::Instance();
    if (coins.Coin() >= needMoney) {
        coins.SetCoin(coins.Coin() - needMoney);
        if (wood) wood->gameObject()->SetActive(false);
        SetLevel(m_Level + 1);
        StartWork();
    } else {
        MsgTipWindow::ShowTip("Not Much Money");
    }
}

int32_t MineInfo::GetMineNum() const {
    const RefMiner* row = Row();
    return row ? row->takeNum : 0;
}

float MineInfo::GetMineTime() const {
    const RefMiner* row = Row();
    return row ? row->needTime : 0;
}
