#include "scene/Tunnel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "framework/CoDelegator.h"
#include "framework/InstantiateMgr.h"
#include "scene/BezierMgr.h"
#include "scene/FactoryView.h"
#include "scene/MineInfo.h"
#include "scene/Minecar.h"
#include "scene/TunedFrame.h"

using engine::Vec3;

Tunnel::Tunnel(engine::GameObject* go, MineInfo* owner, Vec3 offset)
    : itemGO(go), mineInfo(owner), minecarOffset(offset) {
    engine::Transform* t = go->transform();
    miner = t->Find("Miners");
    if (miner) {
        minerAnim = miner->gameObject()->GetComponent<engine::Animator>();
        // The load hangs under whatever part of the figure carries its body box.
        if (auto* box = miner->gameObject()->GetComponentInChildren<engine::BoxCollider>(true))
            gem = box->transform()->Find("Gem");
    }
    if (engine::Transform* s = t->Find("Sparks")) sparksFX = s->gameObject()->GetComponent<engine::ParticleEffect>();
    workPos = t->Find("WorkPos");
    outPos = t->Find("OutPos");
    if (gem)
        for (engine::Transform* piece : gem->children()) gemList.push_back(piece->gameObject());
    if (!miner || !workPos || !outPos)
        engine::Log::Error("Tunnel " + t->Path() + ": the shaft needs Miners, WorkPos and OutPos");
    moveSpeed = 2;
}

Tunnel::~Tunnel() {
    // Routines hold this miner; the scene and the runner may already be gone at shutdown.
    if (coCountDown) engine::Routines::Stop(coCountDown);
}

void Tunnel::SetData(float time, int32_t num, int32_t /*level*/) {
    waitTime = time;
    maxNum = num;
}

bool Tunnel::Arrived(Vec3 target) const { return engine::Distance(miner->position(), target) <= kArriveDistance; }

void Tunnel::PlayAnim(const char* state) {
    // Re-entering the state it already plays would restart the motion every frame.
    if (minerAnim && minerAnim->currentState() != state) minerAnim->Play(state);
}

void Tunnel::Update() {
    if (!miner) return;
    // The miner was tuned at 60 frames a second: it throws one ore a step and takes a step to turn
    // to its next task. A longer frame takes as many steps as 60 frames a second would.
    const float dt = engine::Time::deltaTime();
    const int steps = TunedSteps(dt);
    stepTime = dt / static_cast<float>(steps);
    for (int left = steps; left > 0;) left -= Step(left);
}

int Tunnel::Step(int steps) {
    switch (minerState) {
        case MinerState::Close:
        case MinerState::Mining:
            return steps;  // nothing to do in this frame: the dig routine drives Mining
        case MinerState::MoveOut:
            if (!Arrived(movePos->position())) return Walk(0, 0, steps);
            ChangeState(isFull ? MinerState::MoveToCar : MinerState::MoveIn);
            return 1;
        case MinerState::MoveToCar:
            if (!minercar || minercar->minecarState != MinecarState::Wait) {
                ChangeState(MinerState::MoveToCar);
            } else if (!Arrived(movePos->position() + minecarOffset)) {
                return Walk(minecarOffset.x, minecarOffset.z, steps);
            } else {
                ChangeState(MinerState::Send);
            }
            return 1;
        case MinerState::MoveIn:
            if (!Arrived(movePos->position())) return Walk(0, 0, steps);
            ChangeState(MinerState::Mining);
            return 1;
        case MinerState::Wait:
            // The carts change state only in their own update: none waits for the rest of this frame.
            if (!mineInfo->factoryView->GetMinecarTarget()) return steps;
            ChangeState(MinerState::MoveToCar);
            return 1;
        case MinerState::Send:
            if (!minercar->Full() && getNum > 0) {
                SendToTarget();
                PlayAnim("idle");
            } else {
                ChangeState(getNum > 0 ? MinerState::MoveToCar : MinerState::MoveOut);
            }
            return 1;
    }
    return steps;
}

int Tunnel::Walk(float x, float z, int steps) {
    // The steps up to the one that brings the miner within arrival distance, taken at once: the
    // point walked to stands still during the miner's update.
    const float stride = moveSpeed * stepTime;
    int n = steps;
    if (steps > 1 && stride > 0) {
        const float left = engine::Distance(miner->position(), movePos->position() + Vec3{x, 0, z}) - kArriveDistance;
        n = std::clamp(static_cast<int>(std::ceil(left / stride)), 1, steps);
    }
    Move(x, z, n);
    return n;
}

void Tunnel::ChangeState(MinerState state) {
    minerState = state;
    switch (state) {
        case MinerState::Mining:
            if (sparksFX) sparksFX->Play();
            coCountDown = CoDelegator::Coroutine(CoCountDown());
            break;
        case MinerState::MoveOut:
            PlayAnim("run");
            movePos = outPos;
            if (sparksFX) sparksFX->Stop();
            break;
        case MinerState::MoveToCar: {
            Minecar* target = mineInfo->factoryView->GetMinecarTarget();
            if (!target) {
                ChangeState(MinerState::Wait);
                return;
            }
            minercar = target;
            movePos = target->car;
            PlayAnim("run");
            break;
        }
        case MinerState::MoveIn:
            movePos = workPos;
            PlayAnim("run");
            break;
        case MinerState::Wait:
            PlayAnim("idle");
            break;
        case MinerState::Send: {
            int32_t n = std::min(minercar->GetNeedNum(), getNum);
            sendNum = n;
            minercar->SetGetNum(n);
            break;
        }
        case MinerState::Close:
            break;
    }
}

void Tunnel::Move(float x, float z, int steps) {
    Vec3 goal = movePos->position() + Vec3{x, 0, z};
    Vec3 here = miner->position();
    miner->SetPosition(engine::MoveTowards(here, goal, moveSpeed * stepTime * static_cast<float>(steps)));
    // Face the point walked to, turning about the vertical only.
    Vec3 look = movePos->position() - miner->position();
    if (look.x * look.x + look.z * look.z > 1e-8f) {
        float yaw = std::atan2(look.x, look.z) * 57.2957795f;
        miner->SetEulerAngles({0, yaw, 0});
    }
    PlayAnim("run");
}

void Tunnel::SendToTarget() {
    isFull = false;
    if (getNum == 0 || sendNum == 0) return;
    engine::GameObject* ore =
        InstantiateMgr::Instance().GetFromObjectPool("RowOre", "Ore" + std::to_string(engine::Random::Range(1, 8)));
    if (ore) {
        ore->transform()->SetPosition(gem ? gem->position() : miner->position());
        ore->SetActive(true);
        // The cart that took the reservation is the one the ore lands in.
        Minecar* car = minercar;
        BezierMgr::Instance().AddFollow(ore->transform(), car->car->position(), 1, 0.5f, [car, ore] {
            car->AddNum();
            InstantiateMgr::Instance().RecoveryObject(ore);
        });
    } else {
        // Without an ore template the count must still reach the cart, or the train never leaves.
        minercar->AddNum();
    }
    --getNum;
    --sendNum;
    Fresh();
}

void Tunnel::Fresh() {
    const int g = static_cast<int>(gemList.size());
    if (g == 0) return;
    float per = static_cast<float>(maxNum) / static_cast<float>(g);
    int t = per > 0 ? static_cast<int>(std::floor(static_cast<float>(getNum) / per)) : 0;
    if (t < 0) t = 0;
    for (int i = g - 1; i >= t; --i) gemList[i]->SetActive(false);
}

engine::Routine Tunnel::CoCountDown() {
    const double start = engine::Time::time();
    // Looks every 0.1 s counted from the start of the dig, so a frame step that is not a divisor
    // of 0.1 s does not lengthen every look.
    double look = start;
    while (engine::Time::time() - start < waitTime) {
        look += static_cast<double>(0.1f);
        co_await engine::WaitForSeconds{static_cast<float>(std::max(0.0, look - engine::Time::time()))};
    }
    coCountDown = 0;
    ChangeState(MinerState::MoveOut);
    isFull = true;
    getNum = maxNum;
    for (engine::GameObject* piece : gemList) piece->SetActive(true);
}
