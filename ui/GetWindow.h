#pragma once
#include <cstdint>

#include "framework/BaseWindowWrapper.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The reward window of a completed order: the coins and experience it paid, and a close button.
class GetWindow : public BaseWindowWrapper<GetWindow> {
public:
    engine::Text* txtCoin = nullptr;
    engine::Text* txtEXP = nullptr;
    engine::Button* btnClose = nullptr;
    int32_t Coin = 0;
    int32_t EXP = 0;

    // Keeps the two numbers the next opening shows.
    void GetCoin(int32_t coin, int32_t exp);

    void InitCtrl() override;
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;
    void OnCloseClick();
};
