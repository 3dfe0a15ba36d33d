#pragma once
#include "framework/BaseWindowWrapper.h"

// A framework window the game carries but never opens; it adds nothing to the base behaviour.
class GameOverWindow : public BaseWindowWrapper<GameOverWindow> {
public:
    ~GameOverWindow() override;
};
