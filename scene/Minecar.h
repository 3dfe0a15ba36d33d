#pragma once
#include <cstdint>

#include "engine/Enum.h"
#include "engine/Math.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Image;
class SplineFollower;
class Text3D;
class Transform;
class TriggerProxy;
}  // namespace engine

class TracmcarInfo;

// Where a minecar is in its circuit.
enum class MinecarState : int32_t { Hide = 0, Wait = 1, Move = 2, Stop = 3, Fall = 4, Full = 5 };
FW_ENUM_NAMES(MinecarState, {MinecarState::Hide, "Hide"}, {MinecarState::Wait, "Wait"},
              {MinecarState::Move, "Move"}, {MinecarState::Stop, "Stop"}, {MinecarState::Fall, "Fall"},
              {MinecarState::Full, "Full"});

// One cart of the minecar line: loads at the loading point, rolls with the train, tips its ore
// into the furnace and returns.
class Minecar {
public:
    Minecar(engine::GameObject* slot, TracmcarInfo* owner);
    Minecar(const Minecar&) = delete;
    Minecar& operator=(const Minecar&) = delete;

    // Sets the capacity; a cart still hidden joins the line where cart 0 stands (at start-up: at the
    // loading point of its own line).
    void SetData(int32_t capacity);
    // Stores the state; Wait, Stop and Fall halt the cart, Move rolls it.
    void ChangeMinecarState(MinecarState state);
    void Update();
    // Room not yet reserved by a miner.
    int32_t GetNeedNum() const { return maxNum - getNum; }
    // Reserves n; a fully reserved cart is offered to no other miner.
    void SetGetNum(int32_t n);
    // Every ore of the load has landed.
    bool Full() const { return curNum >= maxNum; }
    // One ore has landed.
    void AddNum();
    // Display and completed-load check.
    void Fresh();
    // Distance of the cart from its path's start.
    float GetPos() const;
    // A collider entered the cart model's trigger.
    void OnTrigger(engine::Collider& other);
    // One unloading throw into the furnace.
    void Send();
    // Shows the cart body of a body level (0–5).
    void FreshLevel(int32_t bodyLevel);

    // Seconds between two unloading throws at a line level.
    static double UnloadInterval(float waitTime, int32_t lineLevel) {
        return static_cast<double>(waitTime) - 0.0025 * lineLevel;
    }

    engine::GameObject* itemGO = nullptr;
    MinecarState minecarState = MinecarState::Hide;
    TracmcarInfo* tracmcarInfo = nullptr;
    int32_t maxNum = 0;
    int32_t getNum = 0;
    int32_t curNum = 0;
    bool isFullFinish = false;
    float speed = 5;
    engine::Animator* mineAnim = nullptr;
    engine::SplineFollower* spFollow = nullptr;
    engine::Transform* car = nullptr;
    engine::Transform* curCar = nullptr;
    engine::Transform* gem = nullptr;
    engine::Transform* UI = nullptr;
    engine::Image* imgProgress = nullptr;
    engine::Text3D* txtProgress = nullptr;
    engine::Vec3 offset;
    engine::TriggerProxy* triggerProxy = nullptr;
    float waitTime = 0.1f;
    double lastTime = 0;  // game time the last unloading throw fell due (double: game time grows large)

private:
    void FreshText();
};
