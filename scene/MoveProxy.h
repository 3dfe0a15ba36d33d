#pragma once
#include <cstdint>
#include <functional>

#include "data/GameTypes.h"
#include "engine/Component.h"
#include "engine/Enum.h"
#include "engine/Math.h"
#include "framework/Hook.h"

namespace engine {
class ParticleEffect;
}

// World axis an item travels along a belt.
enum class MoveDir : int32_t { Up = 0, Down = 1, Left = 2, Right = 3 };
FW_ENUM_NAMES(MoveDir, {MoveDir::Up, "Up"}, {MoveDir::Down, "Down"}, {MoveDir::Left, "Left"},
              {MoveDir::Right, "Right"});

// Carries a pooled item (a weapon on a floor's belt, an ore lump into the furnace) in a straight
// line until it is level with the belt's end, then finishes it: runs the completion action and
// gives the item back to its pool. A weapon that the merge board wants first rises above the belt
// end and is posted to the board. The component stays on the item between rides; every starter
// sets the fields it relies on.
class MoveProxy : public engine::Behaviour {
public:
    // Whether the merge board takes a weapon of that kind now (room on the board and an accepted
    // order asking for it). The main screen installs it; without it no weapon rises.
    static Hook<bool(FloorType)> orderCheck;

    // Stores the ride and starts it. With `isRotate` the item turns to downVec (Up, Down) or
    // sideVec (Left, Right).
    void MoveInit(MoveDir dir, engine::Vec3 end, std::function<void()> onFinish, bool isRotate, float speed);
    void Update() override;

    // The weapon tier of a floor level: level / 5 below level 20, 3 from 20 on.
    static int32_t Tier(int32_t floorLevel) { return floorLevel < 20 ? floorLevel / 5 : 3; }
    // The unit vector of a direction.
    static engine::Vec3 DirVector(MoveDir dir);

    float moveSpeed = 3.0f;
    bool isStartMove = false;
    MoveDir moveDir = MoveDir::Up;
    engine::Vec3 downVec{0, 0, -90};
    engine::Vec3 sideVec{0, 0, 0};
    engine::Vec3 endPos{};
    float offset = 0.5f;
    std::function<void()> action;
    FloorType floorType = FloorType::empty;
    int32_t level = 0;
    bool isMoveUp = false;
    float offsetY = 2.0f;
    engine::Vec3 upOffset{};
    engine::ParticleEffect* disFX = nullptr;

private:
    static bool BoardAccepts(FloorType kind) { return orderCheck(kind); }
    // Runs the action and returns the item to its pool.
    void Finish();
};
