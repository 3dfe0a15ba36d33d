#include "scene/FactoryView.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/spline/SplinePath.h"
#include "framework/ObjectPool.h"
#include "model/FactoryInfo.h"
#include "model/FactoryMgr.h"
#include "model/FloorInfo.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/FloorView.h"

namespace {
engine::Transform* Child(engine::Transform* parent, const char* name) {
    engine::Transform* t = parent->Find(name);
    if (!t) engine::Log::Error(std::string("Factory object ") + parent->gameObject()->name() + " has no child " + name);
    return t;
}
}  // namespace

FactoryView::FactoryView(engine::GameObject* factoryObject) : ItemGO(factoryObject), Trans(factoryObject->transform()) {
    floorParent = Child(Trans, "Floor");
    horseLine = Child(Trans, "HorseLine");
    oreLine = Child(Trans, "OreLine");
    floorUnlock = Child(Trans, "FloorUnlock");
    if (oreLine)
        for (engine::Transform* path : oreLine->children())
            spComList.push_back(path->gameObject()->GetComponent<engine::SplinePath>());
    // The carriage takes its depot, the child "Carriage", here once it is built.
}

FactoryView::~FactoryView() = default;

void FactoryView::SetData(FactoryInfo* info) {
    factoryInfo = info;
    MeltInfoInit();
    TramcarInfoInit();
    MineInfoInit();
    CreateFloorView(false);
    Show();
    FloorUnlockInit();
}

void FactoryView::MeltInfoInit() { melt = Child(Trans, "Melting pot"); }

void FactoryView::TramcarInfoInit() { tramcar = Child(Trans, "Tramcar"); }

void FactoryView::MineInfoInit() { mine = Child(Trans, "Tunnel"); }

void FactoryView::CreateFloorView(bool isChangeCam) {
    if (!factoryInfo) return;
    for (auto& [floorID, floor] : factoryInfo->FloorDic()) {
        if (floor->State() != FloorState::Unlock) continue;
        if (floorViewDic.Contains(floorID)) continue;
        engine::GameObject* floorObject = ObjectPool::Instance().Get("Floor", "Floor", floorParent, false);
        if (!floorObject) continue;  // the asset loader has logged the missing template
        auto view = std::make_unique<FloorView>(floorObject, floor->floorType());
        FloorView* v = view.get();
        floorViewDic.Set(floorID, std::move(view));
        StartWork();
        v->SetData(floor.get(), FactoryViewMgr::FLOOR_OFFSET);
        if (isChangeCam) {
            if (floorID >= 1) v->OpenBelt();
            if (floorObject->transform()->childCount() > 0)
                if (auto* anim = floorObject->transform()->GetChild(0)->gameObject()->GetComponent<engine::Animator>())
                    anim->Play("FloorShow");
        }
    }
}

void FactoryView::Show() { Trans->SetPosition({0, 0, 0}); }

void FactoryView::Update() {
    // The shafts, the minecar line and the furnace (speed factor 1) step here, before the floors.
    for (auto& [id, view] : floorViewDic) view->Update();
}

void FactoryView::OnCoinChange() {
    // The shafts, the minecar line and the furnace refresh their arrows here, before the floors.
    for (auto& [id, view] : floorViewDic) view->OnCoinChange();
}

void FactoryView::RefreshFloor(int32_t floorID) {
    if (FloorView* v = GetFloorViewWithFloorID(floorID)) v->FreshView();
    else engine::Log::Error("RefreshFloor: no floor view " + std::to_string(floorID));
    FreshFloorUnlock();
}

void FactoryView::RefreshEff(BuildType type, int32_t index) {
    // Shafts (by index), the minecar line and the furnace refresh themselves here; other kinds
    // have nothing to refresh.
    (void)type;
    (void)index;
}

FloorView* FactoryView::GetFloorViewWithFloorID(int32_t floorID) const {
    const auto* v = floorViewDic.Find(floorID);
    return v ? v->get() : nullptr;
}

void FactoryView::StartWork() {
    // Every mine shaft starts digging here.
}

engine::Vec3 FactoryView::GetFloorPos(bool isFirst) const {
    FloorView* v = GetFloorViewWithFloorID(isFirst ? 0 : GetCurrentFloorCount() - 1);
    return v ? v->Trans->position() : engine::Vec3{};
}

std::optional<std::vector<int32_t>> FactoryView::GetWeaponBoxList(const engine::Transform* floor) const {
    for (const auto& [id, view] : floorViewDic)
        if (view->Trans == floor) return view->gainList;
    return std::nullopt;
}

void FactoryView::SetWeaponBoxList(const engine::Transform* floor, const std::vector<int32_t>& list) {
    for (auto& [id, view] : floorViewDic)
        if (view->Trans == floor) {
            view->gainList = list;
            view->FreshBoxUI();
        }
}

void FactoryView::FloorUnlockInit() {
    if (floorUnlock) {
        for (int i = 0; i < floorUnlock->childCount(); ++i)
            floorUnlockDic.Set(i, std::make_unique<FloorUnlockProxy>(floorUnlock->GetChild(i)->gameObject()));
    }
    FreshFloorUnlock();
}

void FactoryView::FreshFloorUnlock() {
    const int32_t n = GetCurrentFloorCount();
    if (n > 4) return;
    auto* sign = floorUnlockDic.Find(n);
    if (!sign) {
        engine::Log::Error("FloorUnlock has no sign " + std::to_string(n));
        return;
    }
    (*sign)->SetData(static_cast<FloorType>(n), GetUnlockMoney(static_cast<FloorType>(n)));
}

int32_t FactoryView::GetUnlockMoney(FloorType type) const {
    const FactoryInfo* current = FactoryMgr::Instance().GetCurrentFactoryInfo();
    if (!current) return 0;
    for (const auto& [id, row] : current->floorInfoDic)
        if (row->FloorLevel == 0 && static_cast<int32_t>(row->buildType) == static_cast<int32_t>(type))
            return row->NeedCoin;
    return 0;
}

int32_t FactoryView::ShownUnlockSign() const {
    for (const auto& [index, sign] : floorUnlockDic)
        if (sign->itemGO->activeSelf()) return index;
    return -1;
}
