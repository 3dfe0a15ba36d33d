#pragma once
#include <functional>
#include <string_view>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "framework/Send.h"
#include "framework/Singleton.h"

namespace engine {
class ParticleEffect;
}

// Reward effects: the coin and experience bursts (asked for with the PlayFX message) and the trail
// that carries a merged weapon to its order slot. Every effect object comes from the pool and
// goes back to it when it ends.
class FXMgr : public Singleton<FXMgr> {
public:
    // The burst played last of each kind, and the trail shown last.
    engine::ParticleEffect* getCoinFX = nullptr;
    engine::ParticleEffect* getEXPFX = nullptr;
    engine::ParticleEffect* synFX = nullptr;
    // Handles of the last routines started; nothing stops effects early.
    engine::RoutineHandle coRecoveryFX = 0;
    engine::RoutineHandle coSynMoveDelay = 0;
    // Not used: each trail keeps its own target.
    engine::Vec3 movePos{};
    // Share of the remaining way a trail covers per second.
    float speed = 5.0f;

    // Registers the handlers; the earn label's template form is made known here too.
    void Init();
    void InitMsg();
    void Clear() { ClearMsg(); }
    void ClearMsg();
    void OnGameStart(const MsgArgs& args);
    // Message PlayFX (0: string "Coin" or "EXP", 1: world position). Other names do nothing.
    void PlayFX(const MsgArgs& args);
    // A trail from `start` to `target`; `action` runs 0.2 s after it arrives. The name is not used.
    void ShowSynFX(std::string_view name, engine::Vec3 start, engine::Vec3 target, std::function<void()> action);

    engine::Routine COFXRecoveryDelay(engine::ParticleEffect* fx);
    engine::Routine CoSynMoveDelay(engine::ParticleEffect* fx, engine::Vec3 target, std::function<void()> action);

    // Pool path and templates of the effects.
    static constexpr std::string_view kPath = "Particle";
    static constexpr std::string_view kCoinFX = "GetCoinFX";
    static constexpr std::string_view kEXPFX = "GetEXPFX";
    static constexpr std::string_view kSynFX = "SynFX";

private:
    friend class Singleton<FXMgr>;
    FXMgr() = default;
};
