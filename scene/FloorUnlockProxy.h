#pragma once
#include <cstdint>

#include "data/GameTypes.h"
#include "framework/Hook.h"
#include "scene/BuySignLook.h"

namespace engine {
class Button;
class GameObject;
class Text3D;
}  // namespace engine

// One buy sign of the factory: shows the price of the next floor, greyed while the coins fall short
// of it, and buys it when tapped. It stays wired to its button for the whole run.
class FloorUnlockProxy {
public:
    // Wires the price text and the button of the sign object.
    explicit FloorUnlockProxy(engine::GameObject* sign);
    FloorUnlockProxy(const FloorUnlockProxy&) = delete;
    FloorUnlockProxy& operator=(const FloorUnlockProxy&) = delete;

    void InitMsg();
    void ClearMsg();
    void ClearData() { ClearMsg(); }
    // Shows the sign with the price of that kind's floor, in the look of what the coins reach.
    void SetData(FloorType type, int32_t price);
    // The sign's look for the current coins (BuySignLook).
    void OnCoinChange();
    // Pays and unlocks the floor, or tells the player the coins are short.
    void OnUnlockClick();
    // The floor number a kind unlocks: its value for the five floor kinds, else -1.
    static int32_t GetFloorID(FloorType type);

    // Shows the main screen's hint on the first order slot (the tutorial's next step after a tap on
    // a sign). The main screen installs it.
    static Hook<void()> showAddFinger;

    engine::GameObject* itemGO = nullptr;
    FloorType floorType = FloorType::Sword;
    engine::Text3D* txtCoin = nullptr;
    engine::Button* btnUnlock = nullptr;
    int32_t needMoney = 0;
    BuySignLook look;
};
