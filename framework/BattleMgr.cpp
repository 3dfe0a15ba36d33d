/*
 * Starts the battle in PlayerMgr, then marks the state as Game.
 */
#include "framework/BattleMgr.h"

#include "framework/PlayerMgr.h"

void BattleMgr::StartBattle() {
    PlayerMgr::Instance().StartBattle();
    state = BattleState::Game;
}
