/*
 * Runs one order slot on the main screen, from locked through running to paid out. The constructor
 * binds the widgets and restores the delivered count. SetData starts an order from a table row and
 * the fields of its record, and FreshNum adds deliveries until the count equals the need. isFinish
 * then announces the result and clears the saved state, and PlayFXDelay pays the coins and brings
 * the add button back. Clicks go to the order window, which learns through addOrderIndex which
 * slot asked.
 */
#include "ui/AddOrderProxy.h"

#include <string>

#include "data/RefOrder.h"
#include "engine/GameObject.h"
#include "engine/analytics/Analytics.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/CoDelegator.h"
#include "framework/LocalAssetMgr.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/NumberText.h"
#include "framework/Send.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryViewMgr.h"
#include "ui/BattleWindow.h"
#include "ui/GetWindow.h"
#include "ui/OrderWindow.h"

namespace {

// A null widget is skipped, so callers can switch optional parts without checking each one.
void SetActive(engine::Component* c, bool active) {
    if (c) c->gameObject()->SetActive(active);
}

}  // namespace

std::string OrderRecord::Text() const {
    return std::to_string(orderID) + "," + std::to_string(needNum) + "," + std::to_string(getEXP) + "," +
           std::to_string(getCoin);
}

// Accepts exactly four comma-separated integers in the order Text writes them: "100,1,20,16" gives
// order 100, need 1, 20 EXP and 16 coins. Anything else yields nullopt.
std::optional<OrderRecord> OrderRecord::Parse(std::string_view text) {
    int32_t values[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        const bool last = i == 3;
        // The first three fields must end at a comma and the fourth must not, so both a missing
        // and an extra field are rejected here.
        if (last != (comma == std::string_view::npos)) return std::nullopt;
        const std::string_view field = text.substr(start, last ? std::string_view::npos : comma - start);
        if (!NumberText::TryParseInt(field, values[i])) return std::nullopt;
        start = comma + 1;
    }
    return OrderRecord{values[0], values[1], values[2], values[3]};
}

std::string AddOrderProxy::RecordKey(int32_t index) { return std::string(ORDERID) + std::to_string(index); }

// Extends the record's key, so slot 0 keeps its count under "OrderId_0GetNum" beside its record
// under "OrderId_0".
std::string AddOrderProxy::GetNumKey(int32_t index) { return RecordKey(index) + std::string(GETNUM); }

// The index must be valid for unlockLevel, which is read here and in Fresh without a bounds check.
AddOrderProxy::AddOrderProxy(engine::GameObject* item, int32_t slotIndex) : index(slotIndex), itemGO(item) {
    needType = FloorType::empty;
    btnAdd = Util::GetChildControl<engine::Button>(itemGO, "btnAdd");
    btnLock = Util::GetChildControl<engine::Button>(itemGO, "btnLock");
    txtLock = Util::GetChildControl<engine::Text>(itemGO, "btnLock/Text");
    imgOrder = Util::GetChildControl<engine::Image>(itemGO, "imgOrder");
    imgNum = Util::GetChildControl<engine::Image>(itemGO, "imgNum");
    txtNum = Util::GetChildControl<engine::Text>(itemGO, "imgNum/txtNum");
    // Has to be set before Fresh runs below, because Fresh does nothing in other states.
    addOrderState = AddOrderState::Lock;
    numAnim = imgNum ? imgNum->gameObject()->GetComponent<engine::Animator>() : nullptr;
    if (txtLock) txtLock->SetText("LV" + std::to_string(unlockLevel[static_cast<std::size_t>(index)]));
    SetGetNum(LocalSave::GetInt(GetNumKey(index), 0));
    // Kept as a pointer because ShowFinger moves the object out from under the slot, where this
    // path would no longer find it.
    finger = itemGO ? itemGO->transform()->Find("Finger") : nullptr;
    Fresh();
    if (btnAdd) btnAdd->AddListener(this, &AddOrderProxy::OnAddClick);
    if (btnLock) btnLock->AddListener(this, &AddOrderProxy::OnLockClick);
}

// The buttons hold this object as their listener, so a button that outlives it must not keep the
// registration.
AddOrderProxy::~AddOrderProxy() {
    if (btnAdd) btnAdd->RemoveListener(this, &AddOrderProxy::OnAddClick);
    if (btnLock) btnLock->RemoveListener(this, &AddOrderProxy::OnLockClick);
}

// The count is saved on every change, so a restart resumes from the last delivery.
void AddOrderProxy::SetGetNum(int32_t value) {
    m_getNum = value;
    LocalSave::SetInt(GetNumKey(index), value);
}

// Reaching exactly the required level is enough. The state stays Lock here, so later calls repeat
// the same switches until an order is taken.
void AddOrderProxy::Fresh() {
    if (addOrderState != AddOrderState::Lock) return;
    const BattleWindow* battle = BattleWindow::Created();
    if (!battle || battle->Level() < unlockLevel[static_cast<std::size_t>(index)]) return;
    SetActive(btnAdd, true);
    SetActive(btnLock, false);
    SetActive(imgNum, false);
    SetActive(imgOrder, false);
}

// Parses every number before touching the slot, so a false return leaves it unchanged. Field 0 is
// skipped, as the row already identifies the order. The delivered count is kept, which lets a
// restored order continue where it stopped.
bool AddOrderProxy::SetData(const RefOrder& row, const std::vector<std::string>& fields) {
    int32_t numbers[3];
    if (fields.size() != 4) return false;
    for (int i = 0; i < 3; ++i)
        if (!NumberText::TryParseInt(fields[static_cast<std::size_t>(i) + 1], numbers[i])) return false;
    refOrder = &row;
    addOrderState = AddOrderState::InUse;
    // Changes when an order starts and again when it ends, so a value remembered from an earlier
    // order no longer matches.
    ++orderSerial;
    needNum = numbers[0];
    getEXP = numbers[1];
    getCoin = numbers[2];
    if (imgOrder)
        imgOrder->SetSprite(LocalAssetMgr::Instance().Load_UISprite(
            "UI", "order/" + std::string(engine::EnumName(row.needType)) + "-" + std::to_string(row.level)));
    needType = row.needType;
    ShowCount();
    SetActive(imgOrder, true);
    SetActive(imgNum, true);
    SetActive(btnAdd, false);
    HideFinger();
    return true;
}

void AddOrderProxy::ShowCount() {
    if (txtNum) txtNum->SetText(std::to_string(m_getNum) + "/" + std::to_string(needNum));
}

void AddOrderProxy::FreshNum(int32_t num) {
    SetGetNum(m_getNum + num);
    if (numAnim) numAnim->Play("NumAdd");
    ShowCount();
    // Equality decides, so deliveries must land exactly on the need: at 4 of 5, a num of 1
    // completes the order. The text is set first because isFinish resets the count to 0.
    if (m_getNum == needNum) isFinish(true);
}

// isGet decides only whether the reward window is filled and opened; the payout and reset happen
// either way.
void AddOrderProxy::isFinish(bool isGet) {
    if (isGet) {
        if (GetWindow* reward = GetWindow::Instance()) reward->GetCoin(getCoin, getEXP);
        WindowMgr::Instance().OpenWindow<GetWindow>();
    }
    engine::Analytics::CustomEvent(
        "OrderFinish",
        {{std::string(engine::EnumName(needType)),
          "Coin_" + std::to_string(getCoin) + "_Exp_" + std::to_string(getEXP)}});
    // Copied because needType is emptied before FinishCheck, which still has to name the finished
    // kind.
    const FloorType kind = needType;
    needType = FloorType::empty;
    addOrderState = AddOrderState::CanUse;
    ++orderSerial;
    const engine::Vec3 at = itemGO ? itemGO->transform()->position() : engine::Vec3{};
    Send::SendMsg(SendType::PlayFX, MsgArgs{std::string("EXP"), at});
    Send::SendMsg(SendType::AddEXP, MsgArgs{static_cast<float>(getEXP)});
    Send::SendMsg(SendType::FinishCheck, MsgArgs{kind, refOrder ? refOrder->level : 0});
    // An empty record together with a zero count leaves no order to resume after a restart.
    LocalSave::SetString(RecordKey(index), "");
    if (needNum > 10)
        if (OrderWindow* offers = OrderWindow::Instance()) offers->SetIsGetMost(false);
    WeaponNum = 0;
    SetGetNum(0);
    FactoryViewMgr& views = FactoryViewMgr::Instance();
    // Completing an order during the tutorial ends it: the drag hint goes and the add finger comes
    // back.
    if (views.isOnTeach()) {
        views.SetIsOnTeach(false);
        if (BattleWindow* battle = BattleWindow::Created()) {
            battle->HideDragHint();
            battle->ShowAddFinger();
        }
    }
    coDelay = CoDelegator::Coroutine(PlayFXDelay());
}

// The add button stays hidden during the wait, so it cannot open the offers for this slot before
// getCoin is paid.
engine::Routine AddOrderProxy::PlayFXDelay() {
    co_await engine::WaitForSeconds{0.5f};
    CurrencyMgr& currency = CurrencyMgr::Instance();
    // The balance is read after the wait, so coins earned or spent in that half second are kept.
    currency.SetCoin(currency.Coin() + getCoin);
    const engine::Vec3 at = itemGO ? itemGO->transform()->position() : engine::Vec3{};
    Send::SendMsg(SendType::PlayFX, MsgArgs{std::string("Coin"), at});
    SetActive(imgOrder, false);
    SetActive(btnAdd, true);
    SetActive(imgNum, false);
    coDelay = 0;
}

void AddOrderProxy::OnAddClick() {
    if (addOrderState == AddOrderState::InUse) {
        MsgTipWindow::ShowTip("In Use");
        return;
    }
    if (FactoryViewMgr::Instance().GetGetCurrentFloorCount() >= 1) {
        // Set before the window opens, so an accepted offer can be matched to this slot.
        if (OrderWindow* offers = OrderWindow::Instance()) offers->addOrderIndex = index;
        if (BattleWindow* battle = BattleWindow::Created()) battle->isOnBattle = false;
        WindowMgr::Instance().OpenWindow<OrderWindow>();
        HideFinger();
    } else {
        MsgTipWindow::ShowTip("Not Unlocked");
    }
}

void AddOrderProxy::OnLockClick() { MsgTipWindow::ShowTip("Not Unlocked"); }

// After the first call the finger is a sibling of the slot, so hiding the slot's own object no
// longer hides it; HideFinger has to.
void AddOrderProxy::ShowFinger() {
    if (!finger) return;
    finger->gameObject()->SetActive(true);
    // Above the slots: a child of the row, where it stays on screen.
    if (itemGO && itemGO->transform()->parent()) finger->SetParent(itemGO->transform()->parent(), true);
}

void AddOrderProxy::HideFinger() {
    if (finger) finger->gameObject()->SetActive(false);
}
