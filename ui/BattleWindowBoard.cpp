// The merge board of the main screen. On screen every weapon is a falling body in the board
// container; in the model the board is a grid of 8 columns by 7 rows in which a weapon holds a
// fixed rectangle of cells. The grid decides where weapons may drop and follows the bodies by rule
// (a drop lands on the highest occupied cell of its columns, a removal lets the weapons above
// settle once), never by reading positions back.
#include <algorithm>
#include <string>

#include "data/RefOrder.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Letterbox.h"
#include "engine/ui/RectTransform.h"
#include "framework/CoDelegator.h"
#include "framework/InstantiateMgr.h"
#include "framework/Util.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/FXMgr.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"

using engine::Vec2;
using engine::Vec3;

namespace {
// The body of a held item stays where it rests: only its image follows the pointer. Out of the
// board container it would fall, and its image, put back at the press, would float apart from it.
void HoldBody(engine::Transform* item, bool held) {
    if (!item) return;
    if (auto* body = item->gameObject()->GetComponent<engine::Rigidbody>()) body->SetIsKinematic(held);
}


// A weapon kind's rectangle on the grid (a width-2 weapon is anchored at its left column) and the
// anchored position of its level images.
struct Footprint {
    int32_t width;
    int32_t height;
    Vec2 image;
};
constexpr Footprint kFootprints[5] = {
    {1, 3, {48.79998f, 156.9f}},  // Sword
    {2, 2, {102.5f, 103.7f}},     // Axe
    {2, 2, {102.8f, 101.7f}},     // Shield
    {2, 1, {104.96f, 48.6f}},     // Dagger
    {1, 1, {50.4f, 49.5f}},       // Ring
};
// Pool templates of the board items, by kind.
constexpr std::string_view kItemNames[5] = {"imgSword", "imgAxe", "imgShield", "imgDagger", "imgRing"};
constexpr std::string_view kPoolPath = "UI";
// Names of the level images, "0" to "4".
constexpr std::string_view kLevelNames[5] = {"0", "1", "2", "3", "4"};
constexpr int32_t kTopLevel = 4;
// A body slower than this is at rest and may be picked.
constexpr float kRestingSpeed = 1.0f;
// A picked image comes this far toward the camera.
constexpr float kPickLift = 50.0f;
// Seconds a column refuses drops after one, a promised weapon waits before it flies, and a sale
// waits before the next.
constexpr float kColumnRest = 1.0f;
constexpr float kDeliveryDelay = 0.5f;
constexpr float kSaleInterval = 0.1f;

const Footprint* FootprintOf(FloorType kind) {
    const auto k = static_cast<int32_t>(kind);
    return k >= 0 && k < 5 ? &kFootprints[k] : nullptr;
}

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

engine::Transform* LevelImage(const engine::Transform* item, int32_t level) {
    if (!item || level < 0 || level > kTopLevel) return nullptr;
    return item->Find(kLevelNames[level]);
}

void SetImageActive(const engine::Transform* item, int32_t level, bool active) {
    if (engine::Transform* image = LevelImage(item, level)) image->gameObject()->SetActive(active);
}

}  // namespace

// ---- The grid -------------------------------------------------------------------------------

void BattleWindow::InitBoard() {
    for (auto& column : posInfoDic) column.fill(nullptr);
    weaponList.clear();
    spawnPosList.clear();
    checkPosList.clear();
    isFull = false;
    // Every cell can hold its own weapon: the lists never grow during play.
    weaponList.reserve(kColumns * kRows);
    spawnPosList.reserve(kColumns);
    checkPosList.reserve(kColumns * 4);
}

int32_t BattleWindow::WeaponWidth(FloorType kind) {
    const Footprint* f = FootprintOf(kind);
    return f ? f->width : 0;
}

int32_t BattleWindow::WeaponHeight(FloorType kind) {
    const Footprint* f = FootprintOf(kind);
    return f ? f->height : 0;
}

Vec2 BattleWindow::ImageOffset(FloorType kind) {
    const Footprint* f = FootprintOf(kind);
    return f ? f->image : Vec2{};
}

int32_t BattleWindow::FreeHeight(int32_t column) const {
    int32_t free = 0;
    while (free < kRows && !posInfoDic[static_cast<std::size_t>(column)][static_cast<std::size_t>(free)]) ++free;
    return free;
}

int32_t BattleWindow::ColumnOf(const WeaponInfo* info) const {
    for (int32_t c = 0; c < kColumns; ++c)
        for (const WeaponInfo* cell : posInfoDic[static_cast<std::size_t>(c)])
            if (cell == info) return c;
    return -1;
}

void BattleWindow::SpawnPosListCheck(FloorType floorType) {
    spawnPosList.clear();
    // Only the free height from the top counts: a gap lower down never admits a weapon.
    if (const Footprint* f = FootprintOf(floorType))
        for (int32_t c = 0; c + f->width <= kColumns; ++c) {
            bool fits = true;
            for (int32_t k = 0; k < f->width && fits; ++k)
                fits = FreeHeight(c + k) >= f->height && !Contains(checkPosList, c + k);
            if (fits) spawnPosList.push_back(c);
        }
    isFull = spawnPosList.empty();
}

void BattleWindow::LandWeapon(WeaponInfo* info, int32_t column) {
    const Footprint* f = FootprintOf(info->floorType);
    if (!f) return;
    // Straight down its columns onto the highest occupied cell of any of them.
    int32_t stop = 0;
    for (; stop < kRows; ++stop) {
        bool occupied = false;
        for (int32_t k = 0; k < f->width; ++k)
            occupied = occupied || posInfoDic[static_cast<std::size_t>(column + k)][static_cast<std::size_t>(stop)];
        if (occupied) break;
    }
    for (int32_t k = 0; k < f->width; ++k)
        for (int32_t r = stop - f->height; r < stop; ++r)
            if (r >= 0) posInfoDic[static_cast<std::size_t>(column + k)][static_cast<std::size_t>(r)] = info;
}

void BattleWindow::RemoveWeaponInfo(engine::GameObject* item) {
    for (auto& column : posInfoDic)
        for (WeaponInfo*& cell : column)
            if (cell && cell->itemGO == item) cell = nullptr;
    WeaponPosInfoReset();
}

void BattleWindow::WeaponPosInfoReset() {
    // One pass, each column from the bottom up. A weapon moves only when the scan meets one of its
    // cells, so one whose cells were all passed before a neighbour moved out from under it keeps
    // that gap until the next removal.
    for (int32_t c = 0; c < kColumns; ++c) {
        auto& column = posInfoDic[static_cast<std::size_t>(c)];
        for (int32_t r = kRows - 1; r >= 0; --r) {
            WeaponInfo* w = column[static_cast<std::size_t>(r)];
            if (!w) continue;
            const int32_t height = WeaponHeight(w->floorType);
            int32_t partner = -1;
            if (WeaponWidth(w->floorType) == 2)
                partner = c != kColumns - 1 && posInfoDic[static_cast<std::size_t>(c + 1)][static_cast<std::size_t>(r)] == w
                              ? c + 1
                              : c - 1;
            int32_t bottom = r;
            while (bottom + 1 < kRows && column[static_cast<std::size_t>(bottom + 1)] == w) ++bottom;
            auto below = [&](int32_t col, int32_t row) {
                return col < 0 || col >= kColumns || !posInfoDic[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)];
            };
            while (bottom < kRows - 1 && below(c, bottom + 1) && (partner < 0 || below(partner, bottom + 1))) {
                const int32_t top = bottom - height + 1;
                for (int32_t col : {c, partner}) {
                    if (col < 0) continue;
                    auto& cells = posInfoDic[static_cast<std::size_t>(col)];
                    if (top >= 0) cells[static_cast<std::size_t>(top)] = nullptr;
                    cells[static_cast<std::size_t>(bottom + 1)] = w;
                }
                ++bottom;
            }
        }
    }
}

WeaponInfo* BattleWindow::NewWeaponInfo(engine::GameObject* item, FloorType kind, int32_t level) {
    WeaponInfo* info = nullptr;
    if (!freeWeaponInfos_.empty()) {
        info = freeWeaponInfos_.back();
        freeWeaponInfos_.pop_back();
    } else {
        weaponInfos_.push_back(std::make_unique<WeaponInfo>(nullptr, FloorType::empty, 0));
        info = weaponInfos_.back().get();
        freeWeaponInfos_.reserve(weaponInfos_.size());
    }
    *info = WeaponInfo(item, kind, level);
    return info;
}

void BattleWindow::FreeWeaponInfo(WeaponInfo* info) {
    if (!info) return;
    *info = WeaponInfo(nullptr, FloorType::empty, 0);
    freeWeaponInfos_.push_back(info);
}

WeaponInfo* BattleWindow::FreeWeaponOf(const engine::Transform* item) const {
    if (!item) return nullptr;
    for (WeaponInfo* w : weaponList)
        if (w->trans == item) return w;
    return nullptr;
}

void BattleWindow::TakeOffBoard(WeaponInfo* info) {
    engine::GameObject* item = info->itemGO;
    if (getWeapon == info->trans) {
        // Leaving the board under the pointer: it is let go, so nothing can drag it in its pool.
        HoldBody(getWeapon, false);
        getWeapon = nullptr;
        isBack = false;
    }
    SetImageActive(info->trans, info->level, false);
    InstantiateMgr::Instance().RecoveryObject(item);
    RemoveWeaponInfo(item);
    FreeWeaponInfo(info);
}

// ---- Messages -------------------------------------------------------------------------------

bool BattleWindow::OrderCheck(FloorType floorType) {
    SpawnPosListCheck(floorType);
    if (isFull) return false;
    for (const auto& [index, slot] : orderDic)
        if (slot->needType == floorType) return true;
    return false;
}

void BattleWindow::GetWeapon(const MsgArgs& args) {
    if (args.size() < 2) return;
    GetWeapon(std::any_cast<FloorType>(args[0]), std::any_cast<int32_t>(args[1]));
}

void BattleWindow::GetWeapon(FloorType kind, int32_t level) {
    const Footprint* f = FootprintOf(kind);
    if (!f || level < 0 || level > kTopLevel) {
        engine::Log::Error(engine::Format("GetWeapon: no board weapon of kind {0} and level {1}", engine::EnumName(kind),
                                          level));
        return;
    }
    SpawnPosListCheck(kind);
    if (isFull) return;
    const int32_t column =
        spawnPosList[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(spawnPosList.size()) - 1))];
    engine::GameObject* item =
        InstantiateMgr::Instance().GetFromObjectPool(kPoolPath, kItemNames[static_cast<int32_t>(kind)]);
    if (!item) return;  // the template is missing; the loader said so
    engine::Transform* t = item->transform();
    item->SetActive(true);
    for (engine::Transform* image : t->children())
        if (image->gameObject()->activeSelf()) image->gameObject()->SetActive(false);
    SetImageActive(t, level, true);
    t->SetParent(weapon, false);
    t->SetLocalScale(scale);
    t->SetLocalPosition({WeaponPos[static_cast<std::size_t>(column)].x, offsetY, 0});
    for (engine::Transform* image : t->children()) {
        if (auto* rt = image->gameObject()->GetComponent<engine::RectTransform>()) rt->SetAnchoredPosition(f->image);
        Util::SetPosZ(image, 0);
    }
    for (int32_t k = 0; k < f->width; ++k) {
        checkPosList.push_back(column + k);
        CoDelegator::Coroutine(CoRemoveCheckPos(column + k));
    }
    WeaponInfo* info = NewWeaponInfo(item, kind, level);
    weaponList.push_back(info);
    LandWeapon(info, column);
    FreshOrder(kind);
}

engine::Routine BattleWindow::CoRemoveCheckPos(int32_t column) {
    co_await engine::WaitForSeconds{kColumnRest};
    auto it = std::find(checkPosList.begin(), checkPosList.end(), column);
    if (it != checkPosList.end()) checkPosList.erase(it);
}

void BattleWindow::SetData(const MsgArgs&) {}

void BattleWindow::FreshOrder(FloorType floorType) {
    for (auto& [index, slot] : orderDic) {
        if (slot->needType != floorType || !slot->refOrder) continue;
        bool took = false;
        for (std::size_t i = 0; i < weaponList.size();) {
            WeaponInfo* w = weaponList[i];
            if (w->floorType == floorType && w->level + 1 == slot->refOrder->level && slot->WeaponNum < slot->needNum) {
                ++slot->WeaponNum;
                CoDelegator::Coroutine(COGetMoveDelay(slot.get(), w, slot->orderSerial));
                weaponList.erase(weaponList.begin() + static_cast<std::ptrdiff_t>(i));
                took = true;
            } else {
                ++i;
            }
        }
        // Later slots wait for the next drop or merge of the kind.
        if (took) return;
    }
}

engine::Routine BattleWindow::COGetMoveDelay(AddOrderProxy* slot, WeaponInfo* info, uint32_t serial) {
    // The slot is looked up again by its index whenever it is used after a wait.
    const int32_t index = slot->index;
    co_await engine::WaitForSeconds{kDeliveryDelay};
    const AddOrderProxy* target = Slot(index);
    const Vec3 to = target && target->itemGO ? target->itemGO->transform()->position() : info->trans->position();
    // Counted only while the slot still holds the order it was promised to: an order completed by
    // a floor upgrade in the meantime, or the next one in that slot, does not take it.
    FXMgr::Instance().ShowSynFX("Syn", info->trans->position(), to, [this, index, serial] {
        AddOrderProxy* arrived = Slot(index);
        if (arrived && arrived->orderSerial == serial) arrived->FreshNum(1);
    });
    TakeOffBoard(info);
}

void BattleWindow::FinishCheck(const MsgArgs& args) {
    if (args.size() < 2) return;
    FinishCheck(std::any_cast<FloorType>(args[0]), std::any_cast<int32_t>(args[1]));
}

void BattleWindow::FinishCheck(FloorType kind, int32_t level) {
    bool waiting = false;
    for (const auto& [index, slot] : orderDic) waiting = waiting || slot->needType == kind;
    if (!waiting) {
        CoDelegator::Coroutine(CORecoveryWeaponDelay(kind));
        return;
    }
    // Another order still wants the kind: only the weapons of the finished order's level go, unpaid.
    for (std::size_t i = 0; i < weaponList.size();) {
        WeaponInfo* w = weaponList[i];
        if (w->floorType == kind && w->level + 1 == level) {
            Send::SendMsg(SendType::PlayFX, MsgArgs{std::string("Coin"), w->trans->position()});
            weaponList.erase(weaponList.begin() + static_cast<std::ptrdiff_t>(i));
            TakeOffBoard(w);
        } else {
            ++i;
        }
    }
}

engine::Routine BattleWindow::CORecoveryWeaponDelay(FloorType kind) {
    // The list changes between sales (drops, merges, deliveries): it is searched afresh each time.
    std::size_t at = 0;
    while (true) {
        while (at < weaponList.size() && weaponList[at]->floorType != kind) ++at;
        if (at >= weaponList.size()) co_return;
        WeaponInfo* w = weaponList[at];
        Send::SendMsg(SendType::PlayFX, MsgArgs{std::string("Coin"), w->trans->position()});
        CurrencyMgr& currency = CurrencyMgr::Instance();
        currency.SetCoin(currency.Coin() + FactoryMgr::Instance().GetFloorCoin(w->level * 5));
        weaponList.erase(weaponList.begin() + static_cast<std::ptrdiff_t>(at));
        TakeOffBoard(w);
        co_await engine::WaitForSeconds{kSaleInterval};
    }
}

// ---- The pointer ----------------------------------------------------------------------------

engine::Transform* BattleWindow::ActiveImage(const engine::Transform* item) {
    if (!item) return nullptr;
    for (engine::Transform* image : item->children())
        if (image->gameObject()->activeSelf()) return image;
    return nullptr;
}

int32_t BattleWindow::ActiveLevel(const engine::Transform* item) {
    if (!item) return -1;
    const auto& images = item->children();
    for (std::size_t i = 0; i < images.size(); ++i)
        if (images[i]->gameObject()->activeSelf()) return static_cast<int32_t>(i);
    return -1;
}

Vec2 BattleWindow::PointerInRect(const engine::Transform* widget) {
    const auto* rt = widget ? widget->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return {};
    const Vec2 onCanvas = engine::Letterbox::For(engine::Input::screenSize()).ToCanvas(engine::Input::mousePosition());
    const engine::CanvasMapping m = rt->ToCanvas();
    const float det = m.u.x * m.v.y - m.u.y * m.v.x;
    if (det == 0) return {};
    const Vec2 d = onCanvas - m.origin;
    return {(d.x * m.v.y - d.y * m.v.x) / det, (m.u.x * d.y - m.u.y * d.x) / det};
}

bool BattleWindow::RaycastPointer(engine::Transform*& hit, bool& resting) const {
    hit = nullptr;
    resting = false;
    if (!UICamera) return false;
    engine::RaycastHit h;
    const engine::Ray ray = UICamera->ScreenPointToRay(engine::Input::mousePosition());
    if (!engine::Physics::Raycast(ray, UICamera->farClipPlane(), UICamera->cullingMask(), h)) return false;
    hit = h.transform();
    const engine::Rigidbody* body = h.rigidbody();
    resting = body && body->speed() < kRestingSpeed && hit->gameObject()->layer() == engine::Layers::UI;
    return true;
}

void BattleWindow::ClickCheck() {
    if (!engine::Input::GetMouseButtonDown(0) || !isOnBattle) return;
    engine::Transform* hit = nullptr;
    bool resting = false;
    if (!RaycastPointer(hit, resting)) {
        getWeapon = nullptr;
        return;
    }
    // Only a weapon lying free on the board: one promised to an order is about to fly to it.
    if (!resting || !FreeWeaponOf(hit)) return;
    engine::Transform* image = ActiveImage(hit);
    if (!image) return;
    getWeapon = hit;
    HoldBody(hit, true);
    getType = hit->gameObject()->name();
    getLevel = ActiveLevel(hit);
    startPos = image->position();
    image->SetPosition(startPos + Vec3{0, 0, -kPickLift});
    // Above the board while dragged: a child of the strip's parent.
    if (orderBG && orderBG->parent()) hit->SetParent(orderBG->parent(), true);
    offPos = PointerInRect(image);
}

void BattleWindow::OnDrag() {
    if (!getWeapon || !engine::Input::GetMouseButton(0)) return;
    engine::Transform* image = ActiveImage(getWeapon);
    auto* rt = image ? image->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
    if (!rt) return;
    mousePos = PointerInRect(image);
    // The grabbed point stays under the pointer.
    rt->SetAnchoredPosition(rt->anchoredPosition() + (mousePos - offPos));
}

void BattleWindow::ReleaseCheck() {
    if (!getWeapon || !engine::Input::GetMouseButtonUp(0)) return;
    getWeapon->SetParent(weapon, true);
    HoldBody(getWeapon, false);
    if (engine::Transform* image = ActiveImage(getWeapon)) Util::SetPosZ(image, 0);
    if (!WeaponUpgradeCheck()) isBack = true;
}

void BattleWindow::BackCheck() {
    if (!isBack) return;
    if (getWeapon)
        if (engine::Transform* image = ActiveImage(getWeapon)) image->SetPosition(startPos);
    isBack = false;
    // The item is let go with its image back in place: a later stray press cannot drag it again.
    getWeapon = nullptr;
}

bool BattleWindow::WeaponUpgradeCheck() {
    engine::Transform* t = nullptr;
    bool resting = false;
    if (!RaycastPointer(t, resting)) return false;
    if (t == getWeapon || t->gameObject()->name() != getType) return false;
    // Both must still lie free on the board (a weapon promised to an order flies to it).
    WeaponInfo* held = FreeWeaponOf(getWeapon);
    if (!held || !FreeWeaponOf(t)) return false;
    if (ActiveLevel(t) != getLevel || getLevel > kTopLevel - 1) return false;

    weaponList.erase(std::remove(weaponList.begin(), weaponList.end(), held), weaponList.end());
    engine::Transform* heldItem = getWeapon;
    RemoveWeaponInfo(heldItem->gameObject());
    if (engine::Transform* image = LevelImage(heldItem, getLevel)) {
        image->gameObject()->SetActive(false);
        image->SetPosition(startPos);
    }
    InstantiateMgr::Instance().RecoveryObject(heldItem->gameObject());
    FreeWeaponInfo(held);

    SetImageActive(t, getLevel, false);
    SetImageActive(t, getLevel + 1, true);
    if (WeaponInfo* merged = FreeWeaponOf(t)) {
        ++merged->level;
        FreshOrder(merged->floorType);
    }
    getWeapon = nullptr;
    HideDragHint();
    return true;
}
