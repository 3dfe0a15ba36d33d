#pragma once
#include <cstdint>

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class RefOrder;

// One customer offer of the offers window: who asks, for what weapon, how many, and the reward.
class OrderProxy {
public:
    // Binds the offer item's children; the accept button stays bound for the proxy's life.
    explicit OrderProxy(engine::GameObject* itemGO);
    OrderProxy(const OrderProxy&) = delete;
    OrderProxy& operator=(const OrderProxy&) = delete;
    ~OrderProxy();

    engine::GameObject* itemGO;
    engine::Image* imgBuyer = nullptr;
    engine::Image* imgWeapon = nullptr;
    engine::Text* txtNum = nullptr;
    engine::Text* txtTitle = nullptr;
    engine::Text* txtContent = nullptr;
    engine::Text* txtEXP = nullptr;
    engine::Text* txtCoin = nullptr;
    engine::Button* btnAccept = nullptr;
    // The slot the offer would go to.
    int32_t addOrderIndex = 0;
    const RefOrder* refOrder = nullptr;
    int32_t needNum = 0;
    int32_t getEXP = 0;
    int32_t getCoin = 0;
    // The customer's portrait number, 1 to 19.
    int32_t buyer = 0;

    // Shows the row as an offer for that slot: a customer, a quantity and the scaled reward.
    void SetData(const RefOrder& row, int32_t unused, int32_t slotIndex);
    // Stores the order for the slot, hands it to the main screen and closes the window.
    void OnAcceptClick();

    // The coin reward of `needNum` weapons of a row: needNum / the row's base quantity × the row's
    // coins, in single precision in that order, truncated.
    static int32_t ScaledCoin(int32_t needNum, const RefOrder& row);
};
