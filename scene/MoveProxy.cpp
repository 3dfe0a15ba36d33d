/*
 * Slides a pooled item along one axis to its end point, may lift it to the merge board, then runs
 * its completion action and recycles it. MoveInit starts the slide; Update carries it out and, if
 * the board accepts the item, goes on to the rise. Both routes end in Finish, so the action runs
 * whether or not the board took the item.
 */
#include "scene/MoveProxy.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/anim/ParticleEffect.h"
#include "framework/InstantiateMgr.h"
#include "framework/Send.h"

using engine::MoveTowards;
using engine::Vec3;

Hook<bool(FloorType)> MoveProxy::orderCheck;

Vec3 MoveProxy::DirVector(MoveDir dir) {
    switch (dir) {
        case MoveDir::Up: return {0, 0, 1};
        case MoveDir::Down: return {0, 0, -1};
        case MoveDir::Left: return {-1, 0, 0};
        case MoveDir::Right: return {1, 0, 0};
    }
    return {};
}

void MoveProxy::MoveInit(MoveDir dir, Vec3 end, std::function<void()> onFinish, bool isRotate, float speed) {
    moveDir = dir;
    endPos = end;
    action = std::move(onFinish);
    moveSpeed = speed;
    if (isRotate)
        transform()->SetLocalEulerAngles(dir == MoveDir::Up || dir == MoveDir::Down ? downVec : sideVec);
    isStartMove = true;
}

void MoveProxy::Update() {
    engine::Transform* t = transform();
    if (isStartMove) {
        const Vec3 p = t->position();
        const bool alongZ = moveDir == MoveDir::Up || moveDir == MoveDir::Down;
        // Distance counts along the travel axis alone, so a sideways gap to endPos does not
        // matter. With offset at 0.5 the one-unit limit cannot jump the stopping zone: from 0.6
        // before the end, a full unit lands 0.4 past it, still inside.
        const float distance = std::fabs(alongZ ? p.z - endPos.z : p.x - endPos.x);
        if (distance > offset) {
            // Toward a point one unit ahead, so a long frame moves the item at most one unit.
            t->SetPosition(MoveTowards(p, p + DirVector(moveDir), moveSpeed * engine::Time::deltaTime()));
        } else {
            isStartMove = false;
            if (floorType != FloorType::empty && BoardAccepts(floorType)) {
                isMoveUp = true;
                upOffset = p + Vec3{0, offsetY, 0};
            } else {
                Finish();
            }
        }
    }
    if (isMoveUp) {
        const Vec3 p = t->position();
        if ((upOffset - p).Length() > offset) {
            t->SetPosition(MoveTowards(p, upOffset, moveSpeed * engine::Time::deltaTime()));
            return;
        }
        // Asked a second time because the answer may have changed during the rise; on a refusal
        // the item finishes without being posted.
        if (BoardAccepts(floorType)) {
            Send::SendMsg(SendType::GetWeapon, MsgArgs{floorType, Tier(level)});
            if (disFX) {
                disFX->transform()->SetPosition(p);
                disFX->Play();
            }
        }
        Finish();
    }
}

void MoveProxy::Finish() {
    // The action may start another ride of this item; run a copy.
    if (std::function<void()> done = action) done();
    InstantiateMgr::Instance().RecoveryObject(gameObject());
}
