/*
 * Binds the main screen's widgets, opens it over the running factory and drives the order strip,
 * the coin label and the tutorial hints. InitCtrl has to run before InitMsg and OnOpen, since both
 * work on the pointers it finds, and InitMsg adds no listener to a toggle that is not bound yet.
 * Clicks and messages mostly set flags, chiefly isUP, isOnBattle and isShowFinger, which Update
 * reads to do the moving and the picking. The tutorial leads from the upgrade button's hint to
 * slot 0's hint, then to the toggle's hint and the drag demonstration.
 */
#include "ui/BattleWindow.h"

#include <string>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/CoDelegator.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/MoveProxy.h"
#include "ui/AddOrderProxy.h"
#include "ui/UpgradeWindow.h"

using engine::Vec3;

namespace {
// The strip counts as arrived within this distance of its target height.
constexpr float kStripArrived = 0.1f;
// The drag hint jumps back once this close to the second item.
constexpr float kFingerArrived = 0.05f;
}  // namespace

std::string BattleWindow::MoneyLabel(double amount) { return ToolMgr::Instance().ACNum(amount, false, 3); }

void BattleWindow::InitCtrl() {
    engine::GameObject* o = gameObject();
    txtMoney = Util::GetChildControl<engine::Text>(o, "Root/imgMoney/txtMoney");
    imgEarn = Util::GetChildControl<engine::RectTransform>(o, "Root/imgMoney/imgEarn");
    txtEarn = Util::GetChildControl<engine::Text>(o, "Root/imgMoney/imgEarn/txtEarn");
    // The start position is taken before any tween has moved the label. ShowLeftover adds its rise
    // to this value, so a later reading could include part of an earlier rise.
    if (imgEarn) {
        earnFrom_ = imgEarn->anchoredPosition();
        imgEarn->gameObject()->SetActive(false);
    }
    orderBG = transform()->Find("Root/OrderBG");
    imgOrderBG = Util::GetChildControl<engine::Image>(o, "Root/OrderBG/imgOrderBG");
    btnUP = Util::GetChildControl<engine::Button>(o, "Root/OrderBG/btnUP");
    imgUP = Util::GetChildControl<engine::Image>(o, "Root/OrderBG/btnUP/UP");
    synthesis = Util::GetChildControl<engine::ParticleEffect>(o, "Root/Synthesis");
    upgradeFinger = transform()->Find("Root/btnUpgrade/UpgradeFinger");
    imgUpFinger = transform()->Find("Root/OrderBG/imgUpFinger");
    imgFinger = transform()->Find("Root/OrderBG/imgFinger");
    weapon = transform()->Find("Root/OrderBG/Weapon");
    imgEXP = Util::GetChildControl<engine::Image>(o, "Root/imgEXP/imgEXP");
    txtLevel = Util::GetChildControl<engine::Text>(o, "Root/imgEXP/txtLevel");
    if (synthesis) synthesis->gameObject()->SetActive(false);
    // The lowered position is wherever the template lays the strip out.
    if (orderBG) downOffset = orderBG->localPosition();
    InitOrderTable();
    InitBoard();
}

// The template gives its handlers by name. A name not matched here goes on to the base window,
// whose answer is returned.
bool BattleWindow::BindTemplateHandler(engine::Button& button, std::string_view name) {
    if (name == "OnUpgradeClick") {
        button.AddListener(this, &BattleWindow::OnUpgradeClick);
        return true;
    }
    return BaseWindow::BindTemplateHandler(button, name);
}

void BattleWindow::OnOpen() {
    // Has to precede TakeLeftover below, or the carriage's share would be missing from the amount
    // shown.
    Send::SendMsg(SendType::OnGameStart);
    isOnBattle = true;
    // The interface root is the parent of the window's canvas.
    UICamera = nullptr;
    // Either parent may be absent. With no camera RaycastPointer reports no hit, so the board can
    // neither pick nor merge.
    if (engine::Transform* canvas = transform()->parent())
        if (engine::Transform* root = canvas->parent())
            UICamera = Util::GetChildControl<engine::Camera>(root, "UICamera");
    LoadLevel();
    // The tutorial branch below looks up slot 0, so the slots must be built first; a missing slot
    // counts as holding no order.
    BuildSlots();
    InitLevel();
    if (txtMoney) txtMoney->SetText(MoneyLabel(CurrencyMgr::Instance().Coin()));
    // The floors' boxes have paid out as the factory was built, the carriage at the game start.
    ShowLeftover(CurrencyMgr::Instance().TakeLeftover());
    // The tutorial step is worked out again from the floor count: 0 shows the upgrade hint, 1
    // continues at slot 0, and 2 or more hide the upgrade hint.
    if (IsOnTeach()) {
        const int floors = FactoryViewMgr::Instance().GetGetCurrentFloorCount();
        if (floors == 1) {
            // The board starts each run empty, so an order restored into slot 0 needs the
            // demonstration's swords dropped again.
            if (SlotHoldsOrder(0)) CoDelegator::Coroutine(CoShowFingerDelay());
            else ShowAddFinger();
        } else if (upgradeFinger) {
            if (floors == 0) upgradeFinger->gameObject()->SetActive(true);
            else if (floors >= 2) upgradeFinger->gameObject()->SetActive(false);
        }
    }
}

bool BattleWindow::IsOnTeach() { return FactoryViewMgr::Instance().isOnTeach(); }

// True only for InUse: a completed order leaves its row in refOrder, so that pointer cannot answer
// the question.
bool BattleWindow::SlotHoldsOrder(int index) const {
    const AddOrderProxy* slot = Slot(index);
    return slot && slot->addOrderState == AddOrderState::InUse;
}

void BattleWindow::ShowAddFinger() {
    // The slot keeps its hint, wherever showing it last moved it.
    if (AddOrderProxy* slot = Slot(0)) slot->ShowFinger();
    // The slot's hint is the tutorial's next step: the upgrade button's hint, which leads to the
    // first floor, has done its work even when the floor was bought at its sign.
    if (upgradeFinger) upgradeFinger->gameObject()->SetActive(false);
}

void BattleWindow::HideDragHint() {
    isShowFinger = false;
    if (imgFinger) imgFinger->gameObject()->SetActive(false);
}

void BattleWindow::InitMsg() {
    // In this order: handlers of one kind run in registration order across the game.
    Send::RegisterMsg(SendType::AddEXP, {this, &BattleWindow::AddEXP});
    Send::RegisterMsg(SendType::FreshAddOrder, {this, &BattleWindow::FreshAddOrder});
    Send::RegisterMsg(SendType::OnOtherWindowClose, {this, &BattleWindow::OnOtherWindowClose});
    Send::RegisterMsg(SendType::CoinChange, {this, &BattleWindow::CoinChange});
    // The upgrade button is not wired here but by name, through BindTemplateHandler.
    if (btnUP) btnUP->AddListener(this, &BattleWindow::OnUPClick);
    Send::RegisterMsg(SendType::GetWeapon, {this, &BattleWindow::GetWeapon});
    Send::RegisterMsg(SendType::FinishCheck, {this, &BattleWindow::FinishCheck});
    Send::RegisterMsg(SendType::SetData, {this, &BattleWindow::SetData});
    Send::RegisterMsg(SendType::FloorUpgradeCheck, {this, &BattleWindow::FloorUpgradeCheck});
    // Both hooks capture this window, so ClearMsg must clear them before it goes away. OrderCheck
    // also rewrites spawnPosList and isFull; GetWeapon runs its own column check before reading
    // them.
    FloorUnlockProxy::showAddFinger.Set([this] { ShowAddFinger(); });
    MoveProxy::orderCheck.Set([this](FloorType kind) { return OrderCheck(kind); });
}

// Must mirror InitMsg entry by entry: a handler added there and forgotten here would stay
// registered with a pointer to this window.
void BattleWindow::ClearMsg() {
    Send::UnregisterMsg(SendType::AddEXP, {this, &BattleWindow::AddEXP});
    Send::UnregisterMsg(SendType::FreshAddOrder, {this, &BattleWindow::FreshAddOrder});
    Send::UnregisterMsg(SendType::OnOtherWindowClose, {this, &BattleWindow::OnOtherWindowClose});
    Send::UnregisterMsg(SendType::CoinChange, {this, &BattleWindow::CoinChange});
    if (btnUP) btnUP->RemoveListener(this, &BattleWindow::OnUPClick);
    Send::UnregisterMsg(SendType::GetWeapon, {this, &BattleWindow::GetWeapon});
    Send::UnregisterMsg(SendType::FinishCheck, {this, &BattleWindow::FinishCheck});
    Send::UnregisterMsg(SendType::SetData, {this, &BattleWindow::SetData});
    Send::UnregisterMsg(SendType::FloorUpgradeCheck, {this, &BattleWindow::FloorUpgradeCheck});
    FloorUnlockProxy::showAddFinger.Clear();
    MoveProxy::orderCheck.Clear();
}

void BattleWindow::Update() {
    // The board's pick, drag and release first; its return step last, after the strip moved.
    ClickCheck();
    OnDrag();
    ReleaseCheck();
    if (IsOnTeach()) TutorialStep();
    MoveStrip();
    BackCheck();
}

void BattleWindow::TutorialStep() {
    if (!imgFinger) return;
    engine::GameObject* hint = imgFinger->gameObject();
    // The drag hint glides from the first item toward the second, then jumps back.
    if (hint->activeSelf() && fingerMovePos) {
        const Vec3 own = imgFinger->position();
        // Keeping the hint's own z makes the distance below depend on x and y alone.
        const Vec3 target{fingerMovePos->position().x + fingerOffset.x, fingerMovePos->position().y + fingerOffset.y,
                          own.z};
        // Each frame covers a fraction of what is left: at 2.5 and a frame of 0.02 s that is 5 %.
        // The steps shrink and never quite arrive, hence the threshold for jumping back.
        if (engine::Distance(own, target) > kFingerArrived) {
            imgFinger->SetPosition(engine::Slerp(own, target, fingerMoveSpeed * engine::Time::deltaTime()));
        } else if (fingerStartPos) {
            imgFinger->SetPosition({fingerStartPos->position().x + fingerOffset.x,
                                    fingerStartPos->position().y + fingerOffset.y, own.z});
        }
    }
    if (engine::Input::GetMouseButtonDown(0) && isOnBattle) hint->SetActive(false);
    if (!isShowFinger) hint->SetActive(false);
}

void BattleWindow::MoveStrip() {
    if (!orderBG) return;
    const Vec3 p = orderBG->localPosition();
    // Only y differs from the present position, so the distance below is the height still to
    // travel.
    const Vec3 target{p.x, isUP ? upOffset.y : downOffset.y, p.z};
    const bool teach = IsOnTeach();
    if (engine::Distance(p, target) > kStripArrived) {
        // At 4000 units per second a 0.02 s frame moves the strip 80 units; MoveTowards stops at
        // the target instead of overshooting.
        orderBG->SetLocalPosition(engine::MoveTowards(p, target, moveSpeed * engine::Time::deltaTime()));
    } else if (isUP && teach && SlotHoldsOrder(0) && imgFinger) {
        // Resting raised with the tutorial's order waiting: the drag hint shows.
        imgFinger->gameObject()->SetActive(true);
    }
    if (!isUP && teach && imgFinger) imgFinger->gameObject()->SetActive(false);
}

// Only the flag and the arrow change here. MoveStrip does the travelling over the next frames, so
// a click halfway simply reverses the strip.
void BattleWindow::OnUPClick() {
    if (isUP) {
        isUP = false;
        if (imgUP) imgUP->transform()->SetLocalEulerAngles({0, 0, 0});
    } else {
        isUP = true;
        if (imgUP) imgUP->transform()->SetLocalEulerAngles({0, 0, 180});
        if (imgUpFinger) imgUpFinger->gameObject()->SetActive(false);
    }
}

void BattleWindow::OnUpgradeClick() {
    // Stops new picks only: OnDrag and ReleaseCheck do not test this flag, so an item already held
    // can still be dragged and dropped.
    isOnBattle = false;
    if (upgradeFinger) upgradeFinger->gameObject()->SetActive(false);
    UpgradeWindow::OpenForLowestFloor();
}

void BattleWindow::OnOtherWindowClose(const MsgArgs&) {
    if (imgOrderBG) imgOrderBG->gameObject()->SetActive(true);
}

// The sender must pass exactly a double; any_cast throws for an int or a float. A message without
// arguments is ignored.
void BattleWindow::CoinChange(const MsgArgs& args) {
    if (txtMoney && !args.empty()) txtMoney->SetText(MoneyLabel(std::any_cast<double>(args[0])));
}

void BattleWindow::ShowLeftover(double amount) {
    if (!imgEarn || amount <= 0) return;
    if (txtEarn) txtEarn->SetText("+" + ToolMgr::Instance().ACNumToRound(amount, 3));
    engine::GameObject* label = imgEarn->gameObject();
    auto* group = label->GetComponent<engine::CanvasGroup>();
    // An earlier run on the same label is ended first, or two tweens would set its position in
    // turn. The label is switched on after this.
    engine::Tween::KillTarget(imgEarn);
    label->SetActive(true);
    // Rises the whole time and fades over the last 40 %.
    engine::Tween::To(
        [this, group](float t) {
            // Halfway, at t = 0.5, the label is 20 units above its start and still opaque; at t =
            // 0.8 it is 32 units up with alpha 0.2 / 0.4 = 0.5.
            imgEarn->SetAnchoredPosition(earnFrom_ + engine::Vec2{0, kEarnRise * t});
            if (group) group->SetAlpha(t < 0.6f ? 1 : (1 - t) / 0.4f);
        },
        0, 1, kEarnShowTime, engine::Ease::Linear, [label] { label->SetActive(false); }, imgEarn);
}

// The toggle's hint is pointless once the strip is raised, but the demonstration starts either
// way.
void BattleWindow::ShowUpFinger() {
    if (!isUP && imgUpFinger && btnUP) {
        imgUpFinger->SetPosition(btnUP->transform()->position());
        imgUpFinger->gameObject()->SetActive(true);
    }
    CoDelegator::Coroutine(CoShowFingerDelay());
}

engine::Routine BattleWindow::CoShowFingerDelay() {
    // Two swords of one level make a pair that can merge. The first one's column refuses drops for
    // a second, so the second lands in another; a board with no room drops nothing.
    Send::SendMsg(SendType::GetWeapon, MsgArgs{FloorType::Sword, 0});
    Send::SendMsg(SendType::GetWeapon, MsgArgs{FloorType::Sword, 0});
    // Gives the swords time to fall and settle, as a moving body cannot be picked. A sword
    // promised to an order has left weaponList by then and is not chosen below.
    co_await engine::WaitForSeconds{1.5f};
    // Drop order decides start and goal, whatever the kind. With fewer than two free weapons the
    // goal stays null and the hint does not glide.
    for (const auto& w : weaponList) {
        if (!fingerStartPos) {
            fingerStartPos = w->trans;
        } else if (!fingerMovePos) {
            fingerMovePos = w->trans;
            break;
        }
    }
    if (imgFinger && fingerStartPos) imgFinger->SetPosition(fingerStartPos->position() + fingerOffset);
    isShowFinger = true;
}
