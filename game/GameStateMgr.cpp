/*
 * Switches the game state by closing the windows of the state groups and then opening the new
 * state's window. None opens nothing, and Battle also starts the battle once its window has been
 * opened.
 */
#include "game/GameStateMgr.h"

#include "engine/Log.h"
#include "framework/BattleMgr.h"
#include "framework/GameOverWindow.h"
#include "framework/LoadingWindow.h"
#include "framework/MainWindow.h"
#include "framework/WindowMgr.h"
#include "ui/BattleWindow.h"

void GameStateMgr::SwitchState(GameState state) {
    if (state == curState) engine::Log::Error("The Same State, Please Check Code");
    // Both fields change before any window closes or opens, so code run by those steps already
    // sees the new state. Going from Loading to Battle leaves preState at Loading.
    preState = curState;
    curState = state;
    // Every group a state's windows may use: one per state value.
    for (int group = 0; group < kGameStateCount; ++group) WindowMgr::Instance().CloseGroupWindow(group);
    switch (state) {
        case GameState::None:
            break;
        case GameState::Loading:
            WindowMgr::Instance().OpenWindow<LoadingWindow>();
            break;
        case GameState::Main:
            WindowMgr::Instance().OpenWindow<MainWindow>();
            break;
        case GameState::Battle:
            WindowMgr::Instance().OpenWindow<BattleWindow>();
            BattleMgr::Instance().StartBattle();
            break;
        case GameState::GameOver:
            WindowMgr::Instance().OpenWindow<GameOverWindow>();
            break;
        default:
            engine::Log::Error("Undefined:" + engine::EnumName(state));
            break;
    }
}
