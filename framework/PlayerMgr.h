#pragma once
#include "framework/Singleton.h"

// The framework's player-character manager; this game has no character, so every step is empty.
class PlayerMgr : public Singleton<PlayerMgr> {
public:
    void Init() {}
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}
    void StartBattle() {}
    void OnUpdate() {}

private:
    friend class Singleton<PlayerMgr>;
    PlayerMgr() = default;
};
