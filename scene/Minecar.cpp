/*
 * Takes one cart through loading, rolling, tipping and returning. Room is first reserved with
 * SetGetNum and ores land later through AddNum, so getNum runs ahead of curNum; the landing that
 * completes the load sets isFullFinish and has TracmcarInfo check the line. A loaded cart that
 * meets the "Send" trigger goes to Fall, and Update paces Send until the cart is empty. Send then
 * clears the reservations and calls StartMove on the line. At the start of its path the cart is
 * put back at the path's end to wait.
 */
#include "scene/Minecar.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/Util.h"
#include "scene/BezierMgr.h"
#include "scene/FactoryView.h"
#include "scene/MoveProxy.h"
#include "scene/TracmcarInfo.h"

using engine::Vec3;

Minecar::Minecar(engine::GameObject* slot, TracmcarInfo* owner) : itemGO(slot), tracmcarInfo(owner) {
    speed = 5;
    waitTime = 0.1f;
    minecarState = MinecarState::Hide;
    engine::Transform* t = slot->transform();
    car = t->Find("Tramcar");
    gem = t->Find("Tramcar/Gem");
    UI = t->Find("capacity");
    imgProgress = Util::GetChildControl<engine::Image>(t, "capacity/imgBG/imgProgressBG/imgProgress");
    txtProgress = Util::GetChildControl<engine::Text3D>(t, "capacity/imgBG/txtProgress");
    if (!car) {
        engine::Log::Error("Minecar " + t->Path() + ": the slot has no cart model \"Tramcar\"");
        return;
    }
    mineAnim = car->gameObject()->GetComponent<engine::Animator>();
    spFollow = car->gameObject()->GetComponent<engine::SplineFollower>();
    if (UI) {
        UI->gameObject()->SetActive(false);
        // The label is not a child of the cart model, so Update applies this world-space gap again
        // each frame to keep it above the cart.
        offset = UI->position() - car->position();
    }
    if (imgProgress) imgProgress->SetFillAmount(0);
    triggerProxy = Util::AddMissingComponent<engine::TriggerProxy>(car->gameObject());
    triggerProxy->onTriggerEnter = [this](engine::Collider&, engine::Collider& other) { OnTrigger(other); };
}

void Minecar::FreshText() {
    if (txtProgress) txtProgress->SetText(std::to_string(curNum) + "/" + std::to_string(maxNum));
}

void Minecar::SetData(int32_t capacity) {
    maxNum = capacity;
    FreshText();
    // A cart already in the line takes just the new capacity. If it was Full, Update sees the
    // added room and sets it back to Wait.
    if (minecarState != MinecarState::Hide || !car) return;
    if (!itemGO->activeSelf()) {
        itemGO->SetActive(true);
        if (mineAnim) mineAnim->Play("MinecarShow");
        if (spFollow) {
            spFollow->SetEnabled(false);
            // At start-up each cart waits at the end of its own line, one cart length behind the one
            // before, as after every circuit; carts placed on cart 0 would tip at the furnace together.
            // A cart that joins later is placed where cart 0 stands and moves with it.
            const engine::SplinePath* line = spFollow->spline();
            spFollow->SetDistance(tracmcarInfo->settingUp() && line ? line->CalculateLength()
                                                                   : tracmcarInfo->GetMinecarSpawnPos());
            spFollow->SetStartPercent(spFollow->percent());
            spFollow->SetEnabled(true);
        }
    }
    // A newcomer copies the line's state with two exceptions. Hide becomes Wait, so the cart does
    // not stay hidden. Fall becomes Stop, because an empty cart in Fall would reach the empty
    // branch of Send and call StartMove while another cart is still tipping.
    MinecarState lead = tracmcarInfo->GetMinecarState();
    if (lead == MinecarState::Hide) lead = MinecarState::Wait;
    else if (lead == MinecarState::Fall) lead = MinecarState::Stop;
    ChangeMinecarState(lead);
}

void Minecar::ChangeMinecarState(MinecarState state) {
    minecarState = state;
    if (!spFollow) return;
    switch (state) {
        case MinecarState::Wait:
        case MinecarState::Stop:
        case MinecarState::Fall:
            spFollow->SetFollowSpeed(0);
            break;
        case MinecarState::Move:
            spFollow->SetFollowSpeed(speed);
            break;
        default:
            break;
    }
}

void Minecar::SetGetNum(int32_t n) {
    getNum += n;
    // The test is for equality, so n must not exceed GetNeedNum(): with 3 places left, reserving 4
    // would step over maxNum without setting Full.
    if (getNum == maxNum) minecarState = MinecarState::Full;
}

void Minecar::AddNum() {
    ++curNum;
    Fresh();
}

void Minecar::Fresh() {
    if (imgProgress) imgProgress->SetFillAmount(maxNum > 0 ? static_cast<float>(curNum) / static_cast<float>(maxNum) : 0);
    FreshText();
    if (gem && gem->childCount() > 0 && maxNum > 0) {
        const int n = gem->childCount();
        float per = static_cast<float>(maxNum) / static_cast<float>(n);
        // t counts the complete shares of ore, and piece t keeps its state. With maxNum 10 and 5
        // pieces a share is 2: loading to 3 gives t = 1, so piece 0 is on and piece 1 still off;
        // unloading to 9 gives t = 4, and piece 4 stays on until the count is 7. An empty cart
        // needs its own case, or piece 0 would stay on.
        int t = static_cast<int>(std::floor(static_cast<float>(curNum) / per));
        for (int i = 0; i < n; ++i) {
            engine::GameObject* piece = gem->GetChild(i)->gameObject();
            if (i < t) piece->SetActive(true);
            else if (i > t) piece->SetActive(false);
            else if (curNum == 0) piece->SetActive(false);
        }
    }
    if (curNum == maxNum) {
        isFullFinish = true;
        tracmcarInfo->AllFullCheck();
    }
}

float Minecar::GetPos() const {
    if (!spFollow || !spFollow->spline()) return 0;
    return spFollow->spline()->CalculateLength(0.0, spFollow->percent());
}

void Minecar::Update() {
    if (!car) return;
    if (UI) UI->SetPosition(car->position() + offset);
    if (minecarState == MinecarState::Full) {
        if (getNum < maxNum) ChangeMinecarState(MinecarState::Wait);
        else tracmcarInfo->AllFullCheck();
    }
    if (minecarState == MinecarState::Fall) {
        const double now = engine::Time::time();
        const double interval = UnloadInterval(waitTime, tracmcarInfo->level());
        // A throw every interval, each counted from when the last one fell due, so a frame longer
        // than the interval throws those due in it. A last throw older than the frame before
        // belongs to an earlier unloading: this one starts now.
        while (minecarState == MinecarState::Fall && now - lastTime > interval) {
            const bool earlierUnloading = now - lastTime > interval + engine::Time::deltaTime();
            lastTime = earlierUnloading ? now : lastTime + interval;
            Send();
            if (interval <= 0) break;  // no pace to keep: one throw a frame
        }
    }
    if (itemGO->activeSelf() && spFollow && spFollow->spline() && spFollow->percent() == 0.0) {
        spFollow->SetDistance(spFollow->spline()->CalculateLength());
        ChangeMinecarState(MinecarState::Wait);
    }
}

void Minecar::OnTrigger(engine::Collider& other) {
    // A cart passing the trigger empty is ignored, since Send cleared isFullFinish when the load
    // ran out.
    if (other.gameObject()->CompareTag("Send") && isFullFinish) {
        ChangeMinecarState(MinecarState::Fall);
        tracmcarInfo->StopMinecar();
    }
}

void Minecar::Send() {
    // Reached on the call after the last ore, so a load of 3 takes three throws and a fourth call
    // that sets the cart rolling.
    if (curNum == 0) {
        ChangeMinecarState(MinecarState::Move);
        isFullFinish = false;
        getNum = 0;
        tracmcarInfo->StartMove();
        return;
    }
    FactoryView* view = tracmcarInfo->factoryView;
    engine::GameObject* ore =
        InstantiateMgr::Instance().GetFromObjectPool("RowOre", "Ore" + std::to_string(engine::Random::Range(1, 8)));
    if (ore) {
        ore->transform()->SetPosition(car->position());
        ore->transform()->SetLocalEulerAngles({0, 0, -90});
        ore->SetActive(true);
        // The ore first travels to an intake point, then slides Down to the end point, where the
        // smoke and the stock are told of it. The callbacks hold the view and the ore, not the
        // cart, which may have rolled on by then.
        BezierMgr::Instance().AddFollow(ore->transform(), view->GetInPos(), 1, 0.3f, [view, ore] {
            auto* mover = Util::AddMissingComponent<MoveProxy>(ore);
            mover->MoveInit(MoveDir::Down, view->GetEndPos(),
                            [view] {
                                view->MeltStart();
                                view->AddMeltNum();
                            },
                            false, 3.0f);
        });
    }
    --curNum;
    Fresh();
}

void Minecar::FreshLevel(int32_t bodyLevel) {
    if (!car) return;
    // Body levels 0 to 2 give body 0, levels 3 and 4 give body 1, and level 5 gives body 2.
    const int b = static_cast<int>(static_cast<float>(bodyLevel) / 2.5f);
    engine::Transform* shown = nullptr;
    for (int i = 0; i < 3 && i < car->childCount(); ++i) {
        engine::Transform* body = car->GetChild(i);
        body->gameObject()->SetActive(i == b);
        if (i == b) shown = body;
    }
    // curCar is null until a first body is shown, so that one appears without the animation.
    if (shown != curCar && curCar && mineAnim) mineAnim->Play("MinecarShow");
    curCar = shown;
}
