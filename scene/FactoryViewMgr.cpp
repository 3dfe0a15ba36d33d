/*
 * Keeps one view per factory id and passes messages, frame updates and queries on to the current
 * one. The views belong to factoryViewDic; currentFactoryView only points into it and stays null
 * when there is no current factory or its template fails to load, so the forwarding methods test
 * it and fall back to 0, nullptr, nullopt or doing nothing. Init builds the view before it
 * registers the handlers, and ClearMsg undoes that registration.
 */
#include "scene/FactoryViewMgr.h"

#include <any>

#include "data/GameTypes.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "framework/InstantiateMgr.h"
#include "framework/LocalSave.h"
#include "framework/Persist.h"
#include "model/FactoryInfo.h"
#include "model/FactoryMgr.h"
#include "scene/FactoryView.h"
#include "scene/FloorView.h"
#include "scene/MeltingInfo.h"
#include "scene/MineInfo.h"
#include "scene/TracmcarInfo.h"

FactoryViewMgr::FactoryViewMgr() = default;
FactoryViewMgr::~FactoryViewMgr() = default;

void FactoryViewMgr::Init() {
    InitFactory();
    InitMsg();
    // The floors pay out the coins left in their boxes as they are built, after the buildings before
    // them have set their arrows and before the CoinChange handler is in place. (The carriage's
    // payout at game start comes later and posts CoinChange as usual.)
    if (currentFactoryView) currentFactoryView->OnCoinChange();
    // With no stored flag the fallback is true, so a first run starts in the tutorial. The value
    // goes through the setter, which also writes it back.
    SetIsOnTeach(LocalSave::GetBool(ISONTEACH, true));
}

// Without a current factory the pointer is left as it was; when CreateView fails it becomes null.
void FactoryViewMgr::InitFactory() {
    FactoryInfo* info = FactoryMgr::Instance().GetCurrentFactoryInfo();
    if (info) currentFactoryView = CreateView(info);
}

// `info` must not be null. It is recorded before the view is looked up, so factoryInfo already
// names this factory even when nullptr is returned.
FactoryView* FactoryViewMgr::CreateView(FactoryInfo* info) {
    factoryInfo = info;
    const int32_t id = info->FactoryID();
    FactoryView* view = nullptr;
    // The map holds unique_ptrs and Find gives the address of the stored one, hence the extra
    // get().
    if (auto* found = factoryViewDic.Find(id)) {
        view = found->get();
    } else {
        engine::GameObject* o = InstantiateMgr::Instance().GetObject("Factory", "Factory_" + std::to_string(id));
        if (!o) return nullptr;  // the asset loader has logged the missing template
        auto made = std::make_unique<FactoryView>(o);
        // The raw pointer is taken before the move empties `made`; the view itself stays at the
        // same heap address once the map owns it.
        view = made.get();
        factoryViewDic.Set(id, std::move(made));
    }
    // Runs for a reused view as well, so a factory shown again picks up its model afresh.
    view->SetData(info);
    return view;
}

void FactoryViewMgr::InitMsg() {
    Send::RegisterMsg(SendType::OnFloorUnlock, {this, &FactoryViewMgr::OnFloorUnlock});
    Send::RegisterMsg(SendType::OnFloorUpgrade, {this, &FactoryViewMgr::OnFloorUpgrade});
    Send::RegisterMsg(SendType::FloorEarnCoin, {this, &FactoryViewMgr::FloorEarnCoin});
    Send::RegisterMsg(SendType::OnEfficiencyUpgrade, {this, &FactoryViewMgr::OnEfficiencyUpgrade});
    Send::RegisterMsg(SendType::CoinChange, {this, &FactoryViewMgr::CoinChange});
    // After the pools' own handler, which starts them over.
    Send::RegisterMsg(SendType::OnGameStart, {this, &FactoryViewMgr::OnGameStart});
}

// Names the same object and method pairs as InitMsg. A handler added there needs its line here
// too, or it stays registered after Clear.
void FactoryViewMgr::ClearMsg() {
    Send::UnregisterMsg(SendType::OnFloorUnlock, {this, &FactoryViewMgr::OnFloorUnlock});
    Send::UnregisterMsg(SendType::OnFloorUpgrade, {this, &FactoryViewMgr::OnFloorUpgrade});
    Send::UnregisterMsg(SendType::FloorEarnCoin, {this, &FactoryViewMgr::FloorEarnCoin});
    Send::UnregisterMsg(SendType::OnEfficiencyUpgrade, {this, &FactoryViewMgr::OnEfficiencyUpgrade});
    Send::UnregisterMsg(SendType::CoinChange, {this, &FactoryViewMgr::CoinChange});
    Send::UnregisterMsg(SendType::OnGameStart, {this, &FactoryViewMgr::OnGameStart});
}

void FactoryViewMgr::Update() {
    if (currentFactoryView) currentFactoryView->Update();
}

void FactoryViewMgr::SetIsOnTeach(bool value) { Persist(ISONTEACH, m_isOnTeach, value); }

int32_t FactoryViewMgr::GetGetCurrentFloorCount() const {
    return currentFactoryView ? currentFactoryView->GetCurrentFloorCount() : 0;
}

engine::Transform* FactoryViewMgr::GetHorseLine() const {
    return currentFactoryView ? currentFactoryView->GetHorseLine() : nullptr;
}

const std::vector<engine::SplinePath*>* FactoryViewMgr::GetSpLine() const {
    return currentFactoryView ? &currentFactoryView->spComList : nullptr;
}

engine::SplinePath* FactoryViewMgr::GetIngotPath(int32_t turn) const {
    return currentFactoryView ? currentFactoryView->GetIngotPath(turn) : nullptr;
}

void FactoryViewMgr::AddMeltNum() {
    // The furnace is tested separately because a view can exist before its meltingInfo does.
    if (currentFactoryView && currentFactoryView->meltingInfo) currentFactoryView->meltingInfo->Fresh();
}

// A shaft index the factory doesn't have gives 0, the same as having no view.
int32_t FactoryViewMgr::GetMineNum(int32_t index) const {
    const auto* shaft = currentFactoryView ? currentFactoryView->mineInfoDic.Find(index) : nullptr;
    return shaft ? (*shaft)->GetMineNum() : 0;
}

float FactoryViewMgr::GetMineTime(int32_t index) const {
    const auto* shaft = currentFactoryView ? currentFactoryView->mineInfoDic.Find(index) : nullptr;
    return shaft ? (*shaft)->GetMineTime() : 0;
}

float FactoryViewMgr::GetMeltEff() const {
    return currentFactoryView && currentFactoryView->meltingInfo ? currentFactoryView->meltingInfo->GetMeltEff() : 0;
}

int32_t FactoryViewMgr::GetMinecarTakeNum() const {
    return currentFactoryView && currentFactoryView->tracmcarInfo ? currentFactoryView->tracmcarInfo->GetMinecarTakeNum() : 0;
}

int32_t FactoryViewMgr::GetMinerCarNum() const {
    return currentFactoryView && currentFactoryView->tracmcarInfo ? currentFactoryView->tracmcarInfo->GetMinercarNum() : 0;
}

// nullopt covers both a missing view and a transform that belongs to no floor; an empty list means
// the floor exists and its box is empty.
std::optional<std::vector<int32_t>> FactoryViewMgr::GetWeaponBoxList(const engine::Transform* floor) const {
    if (!currentFactoryView) return std::nullopt;
    return currentFactoryView->GetWeaponBoxList(floor);
}

void FactoryViewMgr::OnGameStart(const MsgArgs&) {
    if (currentFactoryView) currentFactoryView->FillItemPools();
}

const std::vector<int32_t>* FactoryViewMgr::WeaponBox(const engine::Transform* floor) const {
    return currentFactoryView ? currentFactoryView->WeaponBox(floor) : nullptr;
}

void FactoryViewMgr::SetWeaponBoxList(const engine::Transform* floor, const std::vector<int32_t>& list) {
    if (currentFactoryView) currentFactoryView->SetWeaponBoxList(floor, list);
}

// The message's arguments aren't needed: CreateFloorView looks for unlocked floors without a view
// itself, and true lets the new one play its appearance.
void FactoryViewMgr::OnFloorUnlock(const MsgArgs&) {
    if (currentFactoryView) currentFactoryView->CreateFloorView(true);
}

// any_cast matches the exact type, so the sender must pack the floor number as int32_t; another
// integer type throws, and so does an empty argument list.
void FactoryViewMgr::OnFloorUpgrade(const MsgArgs& args) {
    if (currentFactoryView) currentFactoryView->RefreshFloor(std::any_cast<int32_t>(args.at(0)));
}

// Expects the floor number first and the gain second. A floor that has no view yet is skipped.
void FactoryViewMgr::FloorEarnCoin(const MsgArgs& args) {
    if (!currentFactoryView) return;
    FloorView* view = currentFactoryView->GetFloorViewWithFloorID(std::any_cast<int32_t>(args.at(0)));
    if (view) view->ShowEarn(std::any_cast<int32_t>(args.at(1)));
}

void FactoryViewMgr::OnEfficiencyUpgrade(const MsgArgs& args) {
    if (!currentFactoryView) return;
    // The index is optional: a post holding only the building type refreshes index 0, while one
    // holding the type and 2 refreshes index 2. The type itself must be packed as BuildType, not
    // as a plain integer.
    const int32_t index = args.size() > 1 ? std::any_cast<int32_t>(args[1]) : 0;
    currentFactoryView->RefreshEff(std::any_cast<BuildType>(args.at(0)), index);
}

void FactoryViewMgr::CoinChange(const MsgArgs&) {
    if (currentFactoryView) currentFactoryView->OnCoinChange();
}
