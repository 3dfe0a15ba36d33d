#pragma once
#include "framework/BaseWindowWrapper.h"
#include "framework/Send.h"

// Shown while the game starts; it listens for loading progress (which it does not display).
class LoadingWindow : public BaseWindowWrapper<LoadingWindow> {
public:
    void InitMsg() override;
    void ClearMsg() override;
    void LoadingProgress(const MsgArgs& args);
};
