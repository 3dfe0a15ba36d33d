/*
 * Plays short pooled effects and hands each object back when its routine ends. Bursts arrive as
 * PlayFX messages and last a fixed time, while a trail is started by a direct call and lasts until
 * it reaches its target. Each routine carries its own effect pointer, so effects may overlap
 * although the members remember just the latest one.
 */
#include "scene/FXMgr.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/anim/ParticleEffect.h"
#include "framework/CoDelegator.h"
#include "framework/InstantiateMgr.h"
#include "scene/FxEarnProxy.h"

namespace {

// A trail counts as arrived within this distance of its target.
constexpr float kArrived = 0.3f;

engine::ParticleEffect* EffectOf(engine::GameObject* o) {
    // The effect sits on the pooled object itself, which is what goes back to the pool.
    return o ? o->GetComponent<engine::ParticleEffect>() : nullptr;
}

}  // namespace

void FXMgr::Init() {
    InitMsg();
}

void FXMgr::InitMsg() {
    Send::RegisterMsg(SendType::OnGameStart, {this, &FXMgr::OnGameStart});
    Send::RegisterMsg(SendType::PlayFX, {this, &FXMgr::PlayFX});
}

void FXMgr::ClearMsg() {
    Send::UnregisterMsg(SendType::OnGameStart, {this, &FXMgr::OnGameStart});
    Send::UnregisterMsg(SendType::PlayFX, {this, &FXMgr::PlayFX});
}

void FXMgr::OnGameStart(const MsgArgs&) {}

void FXMgr::PlayFX(const MsgArgs& args) {
    if (args.size() < 2) return;
    // The pointer form of any_cast gives null on a type mismatch, so a name sent as a plain
    // character pointer is dropped like a missing one.
    const auto* name = std::any_cast<std::string>(&args[0]);
    if (!name) return;
    engine::ParticleEffect* fx = nullptr;
    if (*name == "Coin") {
        fx = getCoinFX = EffectOf(InstantiateMgr::Instance().GetFromObjectPool(kPath, kCoinFX));
    } else if (*name == "EXP") {
        fx = getEXPFX = EffectOf(InstantiateMgr::Instance().GetFromObjectPool(kPath, kEXPFX));
    } else {
        return;
    }
    if (!fx) return;
    // Argument 1 must hold an engine::Vec3: this form of any_cast throws on another type.
    fx->transform()->SetPosition(std::any_cast<engine::Vec3>(args[1]));
    fx->gameObject()->SetActive(true);
    fx->Play();
    coRecoveryFX = CoDelegator::Coroutine(COFXRecoveryDelay(fx));
}

engine::Routine FXMgr::COFXRecoveryDelay(engine::ParticleEffect* fx) {
    co_await engine::WaitForSeconds{2.0f};
    InstantiateMgr::Instance().RecoveryObject(fx->gameObject());
}

void FXMgr::ShowSynFX(std::string_view, engine::Vec3 start, engine::Vec3 target, std::function<void()> action) {
    engine::ParticleEffect* fx = EffectOf(InstantiateMgr::Instance().GetFromObjectPool(kPath, kSynFX));
    if (!fx) return;
    synFX = fx;
    fx->transform()->SetPosition(start);
    fx->gameObject()->SetActive(true);
    coSynMoveDelay = CoDelegator::Coroutine(CoSynMoveDelay(fx, target, std::move(action)));
}

engine::Routine FXMgr::CoSynMoveDelay(engine::ParticleEffect* fx, engine::Vec3 target, std::function<void()> action) {
    engine::Transform* t = fx->transform();
    // A fixed share of the remaining way per frame, turning about the world origin: it slows down
    // as it arrives.
    while (engine::Distance(t->position(), target) > kArrived) {
        // At speed 5 and a frame of 0.02 s the share is 0.1, a tenth of the remaining way.
        t->SetPosition(engine::Slerp(t->position(), target, speed * engine::Time::deltaTime()));
        co_await engine::NextFrame{};
    }
    // The trail is back in the pool before the pause, so neither fx nor t may be used from here
    // on.
    InstantiateMgr::Instance().RecoveryObject(fx->gameObject());
    co_await engine::WaitForSeconds{0.2f};
    if (action) action();
}
