#pragma once
#include <cstdint>
#include <vector>

#include "engine/Enum.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class GameObject;
class ParticleEffect;
class Transform;
}  // namespace engine

class MineInfo;
class Minecar;

// What a shaft's miner is doing.
enum class MinerState : int32_t { Close = 0, Mining = 1, MoveOut = 2, MoveToCar = 3, MoveIn = 4, Wait = 5, Send = 6 };
FW_ENUM_NAMES(MinerState, {MinerState::Close, "Close"}, {MinerState::Mining, "Mining"},
              {MinerState::MoveOut, "MoveOut"}, {MinerState::MoveToCar, "MoveToCar"},
              {MinerState::MoveIn, "MoveIn"}, {MinerState::Wait, "Wait"}, {MinerState::Send, "Send"});

// The miner of one shaft: digs at the back of the tunnel, carries the load to a waiting minecar and
// throws it in one ore per frame, then walks back in.
class Tunnel {
public:
    // Finds the miner's parts under the shaft object; `offset` is where this shaft's miner stands
    // beside a minecar.
    Tunnel(engine::GameObject* go, MineInfo* owner, engine::Vec3 offset);
    ~Tunnel();
    Tunnel(const Tunnel&) = delete;
    Tunnel& operator=(const Tunnel&) = delete;

    // Dig length and load size; a dig in progress compares against the new length at once.
    void SetData(float time, int32_t num, int32_t level);
    // One frame of the state machine, in steps of at most a 60th of a second.
    void Update();
    // Enters a state and runs its entry action.
    void ChangeState(MinerState state);
    // One walking step toward movePos + (x, 0, z), never past it (or `steps` steps at once).
    void Move(float x, float z, int steps = 1);
    // Steps of the state machine, each `stepTime` long: takes one, or several where nothing but
    // walking happens in them, up to `steps`; returns how many it took.
    int Step(int steps);
    // Walks toward movePos + (x, 0, z) for up to `steps` steps, stopping at the one that arrives.
    int Walk(float x, float z, int steps);
    // Throws one reserved ore into the current minecar.
    void SendToTarget();
    // Hides the load pieces the miner no longer carries.
    void Fresh();
    // The dig countdown.
    engine::Routine CoCountDown();

    static constexpr float kArriveDistance = 0.1f;

    engine::GameObject* itemGO = nullptr;
    engine::Transform* miner = nullptr;
    engine::Animator* minerAnim = nullptr;
    engine::ParticleEffect* sparksFX = nullptr;
    MinerState minerState = MinerState::Close;
    MineInfo* mineInfo = nullptr;
    float waitTime = 0;
    int32_t maxNum = 0;
    int32_t getNum = 0;
    int32_t sendNum = 0;
    bool isFull = false;
    engine::Transform* workPos = nullptr;
    engine::Transform* outPos = nullptr;
    engine::Transform* movePos = nullptr;
    float moveSpeed = 2;
    Minecar* minercar = nullptr;
    engine::Vec3 minecarOffset;
    engine::RoutineHandle coCountDown = 0;
    engine::Transform* gem = nullptr;
    std::vector<engine::GameObject*> gemList;
    float stepTime = 0;  // seconds of the current step: the frame, or a share of a long one

private:
    bool Arrived(engine::Vec3 target) const;
    void PlayAnim(const char* state);
};
