/*
 * Turns one saved level into a line of up to four carts and runs them as one train. The
 * constructor restores the level and wraps the child objects as carts, then UpdateMine shares the
 * level out among them; Upgrade repeats that with the level raised by one. The other methods
 * mostly query or switch cart states, passing over inactive carts when choosing or moving them.
 */
#include "scene/TracmcarInfo.h"

#include <string>

#include "data/RefFloorLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "framework/Persist.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/UpgradeArrow.h"

TracmcarInfo::TracmcarInfo(engine::GameObject* go, FactoryView* view)
    : itemGO(go), trans(go->transform()), factoryView(view) {
    upgradeArrow = trans->Find("upgrade");
    SetLevel(SavedLevel(MINECAR, 1, 1,
                        FactoryMgr::Instance().GetBuildMaxLevel(BuildType::Minecar)));
    for (int32_t i = 0; i < kCarts && i < trans->childCount(); ++i)
        minecarDic[i] = std::make_unique<Minecar>(trans->GetChild(i)->gameObject(), this);
    if (minecarDic.size() < kCarts)
        engine::Log::Error("TracmcarInfo " + trans->Path() + ": the line needs " + std::to_string(kCarts) +
                           " cart slots, found " + std::to_string(minecarDic.size()));
    settingUp_ = true;
    UpdateMine();
    settingUp_ = false;
    OnCoinChange();
}

void TracmcarInfo::SetLevel(int32_t value) { Persist(MINECAR, m_Level, value); }

// Gives null for an index without a slot, which UpdateMine relies on: at level 20 of 20 it asks
// for cart 4, one past the last.
Minecar* TracmcarInfo::Cart(int32_t i) const {
    const auto* cart = minecarDic.Find(i);
    return cart ? cart->get() : nullptr;
}

// With a highest level of 20, each cart covers q = 5 levels. Level 7 gives k = 1 and r = 2, so
// cart 0 holds 5 * 10 = 50 and cart 1 holds 2 * 10 = 20. At level 5, r is 0 and the newly reached
// cart 1 starts with Base_NUM.
void TracmcarInfo::UpdateMine() {
    const int32_t M = FactoryMgr::Instance().GetBuildMaxLevel(BuildType::Minecar);
    const int32_t q = M / 4;
    if (q <= 0) {
        engine::Log::Error("TracmcarInfo: the Minecar building needs a highest level of at least 4, not " +
                           std::to_string(M));
        return;
    }
    const int32_t k = m_Level / q;
    const int32_t r = m_Level % q;
    if (Minecar* current = Cart(k)) current->SetData(r >= 1 ? r * ADD_NUM : Base_NUM);
    for (int32_t i = 0; i < k; ++i)
        if (Minecar* lower = Cart(i)) lower->SetData(5 * Base_NUM);
    for (int32_t i = 0; i <= k; ++i)
        if (Minecar* cart = Cart(i)) cart->FreshLevel(i < m_Level / 5 ? 5 : r);
}

void TracmcarInfo::Update() {
    for (auto& [i, cart] : minecarDic) cart->Update();
}

void TracmcarInfo::Upgrade() {
    SetLevel(m_Level + 1);
    UpdateMine();
}

void TracmcarInfo::OnCoinChange() {
    RefreshUpgradeArrow(upgradeArrow, FactoryMgr::Instance().GetCurrentFactoryInfo(), BuildType::Minecar, m_Level);
}

Minecar* TracmcarInfo::GetMinecarTarget() const {
    for (const auto& [i, cart] : minecarDic)
        if (cart->itemGO->activeSelf() && cart->minecarState == MinecarState::Wait) return cart.get();
    return nullptr;
}

// Checks every active cart before moving one, so the train never leaves in part. With no active
// cart nothing objects and the answer is true.
bool TracmcarInfo::AllFullCheck() {
    for (const auto& [i, cart] : minecarDic)
        if (cart->itemGO->activeSelf() && !(cart->minecarState == MinecarState::Full && cart->isFullFinish))
            return false;
    for (auto& [i, cart] : minecarDic)
        if (cart->itemGO->activeSelf()) cart->ChangeMinecarState(MinecarState::Move);
    return true;
}

// Touches only moving carts, as StartMove does only stopped ones, so waiting or full carts keep
// their state through a halt.
void TracmcarInfo::StopMinecar() {
    for (auto& [i, cart] : minecarDic)
        if (cart->itemGO->activeSelf() && cart->minecarState == MinecarState::Move)
            cart->ChangeMinecarState(MinecarState::Stop);
}

void TracmcarInfo::StartMove() {
    for (auto& [i, cart] : minecarDic)
        if (cart->itemGO->activeSelf() && cart->minecarState == MinecarState::Stop)
            cart->ChangeMinecarState(MinecarState::Move);
}

float TracmcarInfo::GetMinecarSpawnPos() const {
    Minecar* lead = Cart(0);
    return lead ? lead->GetPos() : 0;
}

MinecarState TracmcarInfo::GetMinecarState() const {
    Minecar* lead = Cart(0);
    return lead ? lead->minecarState : MinecarState::Hide;
}
