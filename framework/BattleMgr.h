/*
 * Holds the battle state, which begins as Wait and becomes Game through StartBattle.
 */
#pragma once
#include "framework/GameState.h"
#include "framework/Singleton.h"

class BattleMgr : public Singleton<BattleMgr> {
public:
    void Init() {}
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}
    void StartBattle();

    BattleState state = BattleState::Wait;

private:
    /* The constructor is private, so the singleton base needs this access to create the instance. */
    friend class Singleton<BattleMgr>;
    BattleMgr() = default;
};
