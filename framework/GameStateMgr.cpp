/*
 * Records the current and previous state and starts the battle on a switch to Battle; the other
 * named states change only the record.
 */
#include "framework/GameStateMgr.h"

#include "engine/Log.h"
#include "framework/BattleMgr.h"

void GameStateMgr::SwitchState(GameState state) {
    if (state == curState) engine::Log::Error("The Same State, Please Check Code");
    preState = curState;
    // Both fields are set before StartBattle runs, so code it calls already finds Battle in
    // curState.
    curState = state;
    switch (state) {
        case GameState::None:
        case GameState::Loading:
        case GameState::Main:
        case GameState::GameOver:
            break;
        case GameState::Battle:
            BattleMgr::Instance().StartBattle();
            break;
        default:
            engine::Log::Error("Undefined:" + engine::EnumName(state));
            break;
    }
}
