#pragma once
#include "framework/GameState.h"
#include "framework/Singleton.h"

// The coarse game state; switching it swaps the full-screen windows.
class GameStateMgr : public Singleton<GameStateMgr> {
public:
    void Init() {}
    void Clear() {}
    void SwitchState(GameState state);

    GameState curState = GameState::None;
    GameState preState = GameState::None;

private:
    friend class Singleton<GameStateMgr>;
    GameStateMgr() = default;
};
