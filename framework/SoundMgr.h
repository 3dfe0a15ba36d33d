#pragma once
#include "framework/Singleton.h"

// Owns the two sound players of the framework ("musicBg" and "soundGo"). The game never asks it to
// play anything, and there is no audio output yet, so the players are empty objects.
class SoundMgr : public SingletonMonoBehavior<SoundMgr> {
public:
    void Start() override;
};
