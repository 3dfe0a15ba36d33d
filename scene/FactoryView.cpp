/*
 * Builds the factory's scene side from the children of one object and keeps it in step with the
 * game data. SetData creates the furnace, tramcar, shafts, floors and unlock signs in that order;
 * afterwards Update and OnCoinChange pass each call on to those parts. Floor views are keyed by
 * floor ID, and the ID modulo MAX_FLOOR_COUNT gives the floor's position, which selects its ingot
 * path and its unlock sign. A part whose scene object is absent stays null, and the calls meant
 * for it do nothing or return a zero position.
 */
#include "scene/FactoryView.h"

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/anim/Animator.h"
#include "engine/spline/SplinePath.h"
#include "framework/InstantiateMgr.h"
#include "framework/ObjectPool.h"
#include "model/FactoryInfo.h"
#include "model/FactoryMgr.h"
#include "model/FloorInfo.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/FloorView.h"
#include "scene/HorseMgr.h"
#include "scene/MeltingInfo.h"
#include "scene/MineInfo.h"
#include "scene/TracmcarInfo.h"

namespace {
// Logs a missing child and returns null, so construction goes on and the callers test the pointer
// before using it.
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
    // GetIngotPath indexes this list by floor position, so the order of the children under OreLine
    // matters. A child without a SplinePath still takes its slot, which keeps the later paths
    // aligned.
    if (oreLine)
        for (engine::Transform* path : oreLine->children())
            spComList.push_back(path->gameObject()->GetComponent<engine::SplinePath>());
    HorseMgr::Instance().GetCarriage(Child(Trans, "Carriage"));
}

// Defined here because deleting the parts held by unique_ptr needs their complete types, which the
// includes above provide.
FactoryView::~FactoryView() = default;

// The chain's ore lumps and ingots come from pools that otherwise grow on demand, two objects at a
// time, for as long as the game runs (a random kind now and then has more on the way than ever
// before). Over hours of a busy factory no kind had more than 14 lumps or 18 ingots out at once:
// filled ahead to about one and a half times that, play builds none.
void FactoryView::FillItemPools() {
    InstantiateMgr& pools = InstantiateMgr::Instance();
    // Tops one pool up to count idle objects and leaves a fuller one alone. From empty, at two
    // objects per fill, a count of 20 takes ten rounds. The loop ends early when a fill adds
    // nothing, as it would otherwise never finish.
    auto fill = [&](std::string_view path, const std::string& name, std::size_t count) {
        for (std::size_t idle = pools.IdleCount(name); idle < count;) {
            pools.FillObjectPool(path, name);
            const std::size_t now = pools.IdleCount(name);
            if (now == idle) return;  // no such template: the loader has said so
            idle = now;
        }
    };
    for (int kind = 1; kind <= 8; ++kind) fill("RowOre", "Ore" + std::to_string(kind), 20);
    for (int kind = 1; kind <= 2; ++kind) fill("Ore", "Ingot" + std::to_string(kind), 28);
}

// The order matters: creating a floor view calls StartWork on the shafts, so they must exist by
// then, and both the gap report and the unlock signs read the finished floor views.
void FactoryView::SetData(FactoryInfo* info) {
    factoryInfo = info;
    MeltInfoInit();
    TramcarInfoInit();
    MineInfoInit();
    CreateFloorView(false);
    ReportFloorGap();
    Show();
    FloorUnlockInit();
}

// Warns at most once, about the first built floor found above the lowest unbuilt position. With
// positions 0 and 2 built, the lowest unbuilt one is 1 and floor 2 is reported.
void FactoryView::ReportFloorGap() const {
    const int32_t locked = LowestLockedFloor();
    if (locked < 0) return;
    for (const auto& [floorID, view] : floorViewDic) {
        if (floorID % FactoryInfo::MAX_FLOOR_COUNT < locked || !view->floorInfo()) continue;
        const FloorInfo& built = *view->floorInfo();
        engine::Log::Warning(engine::Format(
            "The saved floors have a gap: \"{0}\" is {1} while \"Floor_{2}\" is 0; the {2} floor is offered next "
            "and the ingots go only to the floors that are built",
            built.GetSaveKey(), built.level(), engine::EnumName(static_cast<FloorType>(locked))));
        return;
    }
}

// A position counts as built when some floor view maps to it, so an unlocked floor whose object
// could not be created still counts as locked. Positions 0, 1 and 3 give 2; with every position
// built the result is -1.
int32_t FactoryView::LowestLockedFloor() const {
    for (int32_t position = 0; position < FactoryInfo::MAX_FLOOR_COUNT; ++position) {
        bool built = false;
        for (const auto& [floorID, view] : floorViewDic)
            built = built || floorID % FactoryInfo::MAX_FLOOR_COUNT == position;
        if (!built) return position;
    }
    return -1;
}

// The turn counts through the floors that have a view, not through positions. If the views held
// are for positions 0 and 2, in that order, turn 1 yields the path at index 2.
engine::SplinePath* FactoryView::GetIngotPath(int32_t turn) const {
    if (turn < 0 || turn >= GetCurrentFloorCount()) return nullptr;
    // Floor numbers are at least 0 (the start-up check of the tables sees to it).
    const int32_t position = floorViewDic.At(static_cast<std::size_t>(turn)).first % FactoryInfo::MAX_FLOOR_COUNT;
    const auto index = static_cast<std::size_t>(position);
    if (position >= 0 && index < spComList.size() && spComList[index]) return spComList[index];
    // One bit per position limits the error to one report each: position 2 sets bit value 4, and
    // later calls for it return null silently. A negative position has no bit.
    const uint32_t bit = position >= 0 ? 1u << position : 0u;
    if (!(reportedNoPath_ & bit) || bit == 0) {
        reportedNoPath_ |= bit;
        engine::Log::Error("FactoryView: floor " + std::to_string(position) + " has no ingot path under OreLine");
    }
    return nullptr;
}

void FactoryView::MeltInfoInit() {
    melt = Child(Trans, "Melting pot");
    if (melt) meltingInfo = std::make_unique<MeltingInfo>(melt->gameObject(), this);
}

void FactoryView::TramcarInfoInit() {
    tramcar = Child(Trans, "Tramcar");
    if (tramcar) tracmcarInfo = std::make_unique<TracmcarInfo>(tramcar->gameObject(), this);
}

void FactoryView::MineInfoInit() {
    mine = Child(Trans, "Tunnel");
    if (!mine) return;
    // The child order under Tunnel gives each shaft its index, the same one RefreshEff uses to
    // find it.
    for (int32_t i = 0; i < mine->childCount(); ++i)
        mineInfoDic.Set(i, std::make_unique<MineInfo>(mine->GetChild(i)->gameObject(), this, i));
}

// Can be called again after a purchase: floors that already have a view are skipped, so only newly
// unlocked ones are added.
void FactoryView::CreateFloorView(bool isChangeCam) {
    if (!factoryInfo) return;
    for (auto& [floorID, floor] : factoryInfo->FloorDic()) {
        if (floor->State() != FloorState::Unlock) continue;
        if (floorViewDic.Contains(floorID)) continue;
        engine::GameObject* floorObject = ObjectPool::Instance().Get("Floor", "Floor", floorParent, false);
        if (!floorObject) continue;  // the asset loader has logged the missing template
        auto view = std::make_unique<FloorView>(floorObject, floor->floorType());
        // The dictionary takes over ownership on the next line; the raw pointer stays valid
        // because moving a unique_ptr does not move the view.
        FloorView* v = view.get();
        floorViewDic.Set(floorID, std::move(view));
        StartWork();
        v->SetData(floor.get(), FactoryViewMgr::FLOOR_OFFSET);
        // Floors restored by SetData pass false and appear without the opening animation. With
        // true, the new floor's first child plays it, and floors with an ID of 1 or more also open
        // their belt.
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
    for (auto& [index, shaft] : mineInfoDic) shaft->Update();
    if (tracmcarInfo) tracmcarInfo->Update();
    if (meltingInfo) meltingInfo->Update(1.0f);
    for (auto& [id, view] : floorViewDic) view->Update();
}

void FactoryView::OnCoinChange() {
    for (auto& [index, shaft] : mineInfoDic) shaft->OnCoinChange();
    if (tracmcarInfo) tracmcarInfo->OnCoinChange();
    if (meltingInfo) meltingInfo->OnCoinChange();
    for (auto& [id, view] : floorViewDic) view->OnCoinChange();
    // Hidden signs are told as well, not just the one on offer.
    for (auto& [index, sign] : floorUnlockDic) sign->OnCoinChange();
}

// The unlock signs are refreshed even when the floor has no view and the error is logged.
void FactoryView::RefreshFloor(int32_t floorID) {
    if (FloorView* v = GetFloorViewWithFloorID(floorID)) v->FreshView();
    else engine::Log::Error("RefreshFloor: no floor view " + std::to_string(floorID));
    FreshFloorUnlock();
}

// The index matters for shafts alone, since there is one tramcar and one furnace.
void FactoryView::RefreshEff(BuildType type, int32_t index) {
    switch (type) {
        case BuildType::Mine:
            if (auto* shaft = mineInfoDic.Find(index)) (*shaft)->Upgrade();
            else engine::Log::Error("RefreshEff: no mine shaft " + std::to_string(index));
            break;
        case BuildType::Minecar:
            if (tracmcarInfo) tracmcarInfo->Upgrade();
            break;
        case BuildType::Meltingfurnace:
            if (meltingInfo) meltingInfo->Upgrade();
            break;
        default:
            break;  // floors and the carriage refresh themselves
    }
}

FloorView* FactoryView::GetFloorViewWithFloorID(int32_t floorID) const {
    const auto* v = floorViewDic.Find(floorID);
    return v ? v->get() : nullptr;
}

void FactoryView::StartWork() {
    for (auto& [index, shaft] : mineInfoDic) shaft->StartWork();
}

Minecar* FactoryView::GetMinecarTarget() const { return tracmcarInfo ? tracmcarInfo->GetMinecarTarget() : nullptr; }

engine::Vec3 FactoryView::GetInPos() { return meltingInfo ? meltingInfo->GetInPos() : engine::Vec3{}; }

engine::Vec3 FactoryView::GetEndPos() const { return meltingInfo ? meltingInfo->GetEndPos() : engine::Vec3{}; }

void FactoryView::MeltStart() {
    if (meltingInfo) meltingInfo->MeltStart();
}

void FactoryView::AddMeltNum() {
    if (meltingInfo) meltingInfo->Fresh();
}

// Compares IDs instead of relying on the dictionary's order. With floors 0, 1 and 2, true picks
// floor 0 and false picks floor 2; without floors the result is the zero vector.
engine::Vec3 FactoryView::GetFloorPos(bool isFirst) const {
    const FloorView* found = nullptr;
    int32_t foundID = 0;
    for (const auto& [floorID, view] : floorViewDic)
        if (!found || (isFirst ? floorID < foundID : floorID > foundID)) {
            found = view.get();
            foundID = floorID;
        }
    return found ? found->Trans->position() : engine::Vec3{};
}

// Returns a copy the caller may change freely; nullopt means no such floor, as distinct from an
// empty box.
std::optional<std::vector<int32_t>> FactoryView::GetWeaponBoxList(const engine::Transform* floor) const {
    if (const std::vector<int32_t>* box = WeaponBox(floor)) return *box;
    return std::nullopt;
}

// Points at the view's own list, so later changes to the box show through it, and it is valid only
// while that view exists.
const std::vector<int32_t>* FactoryView::WeaponBox(const engine::Transform* floor) const {
    for (const auto& [id, view] : floorViewDic)
        if (view->Trans == floor) return &view->gainList;
    return nullptr;
}

// Replaces the whole list and redraws the box at once; a transform that belongs to no floor view
// is ignored.
void FactoryView::SetWeaponBoxList(const engine::Transform* floor, const std::vector<int32_t>& list) {
    for (auto& [id, view] : floorViewDic)
        if (view->Trans == floor) {
            view->gainList = list;
            view->FreshBoxUI();
        }
}

void FactoryView::FloorUnlockInit() {
    if (floorUnlock) {
        // Signs are keyed by child order, which must match the floor positions because
        // FreshFloorUnlock looks them up by position.
        for (int i = 0; i < floorUnlock->childCount(); ++i)
            floorUnlockDic.Set(i, std::make_unique<FloorUnlockProxy>(floorUnlock->GetChild(i)->gameObject()));
    }
    FreshFloorUnlock();
}

void FactoryView::FreshFloorUnlock() {
    // The lowest floor not built yet: the next in line, or the one a damaged save skipped. Only its
    // sign shows, however the floor before it was bought (its sign, or the upgrade panel).
    const int32_t n = LowestLockedFloor();
    // Runs before the test for -1, so once every floor is built no index matches and the last sign
    // is hidden too. When floor 1 is built, n moves from 1 to 2 and sign 1 goes dark here.
    for (const auto& [index, other] : floorUnlockDic)
        if (index != n && other->itemGO->activeSelf()) other->itemGO->SetActive(false);
    if (n < 0) return;
    auto* sign = floorUnlockDic.Find(n);
    if (!sign) {
        engine::Log::Error("FloorUnlock has no sign " + std::to_string(n));
        return;
    }
    (*sign)->SetData(static_cast<FloorType>(n), GetUnlockMoney(static_cast<FloorType>(n)));
}

// The price is the NeedCoin of the row with level 0 and the matching type, read from FactoryMgr's
// current factory and not from the factoryInfo member. A result of 0 can also mean that no factory
// or row was found.
int32_t FactoryView::GetUnlockMoney(FloorType type) const {
    const FactoryInfo* current = FactoryMgr::Instance().GetCurrentFactoryInfo();
    if (!current) return 0;
    for (const auto& [id, row] : current->floorInfoDic)
        if (row->FloorLevel == 0 && static_cast<int32_t>(row->buildType) == static_cast<int32_t>(type))
            return row->NeedCoin;
    return 0;
}

// FreshFloorUnlock hides all signs but the one on offer, so the first active one is the answer; -1
// means none shows.
int32_t FactoryView::ShownUnlockSign() const {
    for (const auto& [index, sign] : floorUnlockDic)
        if (sign->itemGO->activeSelf()) return index;
    return -1;
}
