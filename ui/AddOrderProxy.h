#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Enum.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

class RefOrder;

// What an order slot is doing. A slot starts Lock and keeps that value, once opened by level,
// until its first order is accepted; after a completed order it is CanUse.
enum class AddOrderState : int32_t { InUse = 0, CanUse = 1, Lock = 2 };
FW_ENUM_NAMES(AddOrderState, {AddOrderState::InUse, "InUse"}, {AddOrderState::CanUse, "CanUse"},
              {AddOrderState::Lock, "Lock"});

// The fields of a stored slot record "orderID,needNum,getEXP,getCoin".
struct OrderRecord {
    int32_t orderID = 0;
    int32_t needNum = 0;
    int32_t getEXP = 0;
    int32_t getCoin = 0;

    // The record of these numbers, as the store keeps it ("105,7,20,350").
    std::string Text() const;
    // Four integers joined by ","; nothing otherwise.
    static std::optional<OrderRecord> Parse(std::string_view text);
};

// One order slot of the main screen's slot row: locked until the player's level reaches its
// unlock level, then free for an order from the offers window; it waits for a number of weapons
// of one kind and level, which the merge board sends, and pays coins and experience when the
// count is reached. Its order and delivered count survive restarts.
class AddOrderProxy {
public:
    static constexpr std::string_view ORDERID = "OrderId_";
    static constexpr std::string_view GETNUM = "GetNum";
    // The store keys of a slot: its record "OrderId_<index>" and its count "OrderId_<index>GetNum".
    static std::string RecordKey(int32_t index);
    static std::string GetNumKey(int32_t index);

    // Binds the slot object's children, reads the stored count and opens the slot by level.
    AddOrderProxy(engine::GameObject* itemGO, int32_t index);
    AddOrderProxy(const AddOrderProxy&) = delete;
    AddOrderProxy& operator=(const AddOrderProxy&) = delete;
    ~AddOrderProxy();

    int32_t index;
    engine::GameObject* itemGO;
    AddOrderState addOrderState = AddOrderState::Lock;
    // The player level at which slot 0, 1, 2, 3, 4 opens.
    std::array<int32_t, 5> unlockLevel{0, 3, 8, 15, 25};
    // The order in the slot; after a completion the last one. None before the first order.
    const RefOrder* refOrder = nullptr;
    // The kind the slot waits for while in use; empty otherwise.
    FloorType needType = FloorType::empty;
    int32_t needNum = 0;
    int32_t getEXP = 0;
    int32_t getCoin = 0;
    // Weapons the board has promised to the slot, delivered or still on their way. Not stored.
    int32_t WeaponNum = 0;
    // Counts the orders the slot has taken and given up: a weapon promised to one order is not
    // counted in a later one.
    uint32_t orderSerial = 0;
    // The payout routine.
    engine::RoutineHandle coDelay = 0;
    engine::Button* btnAdd = nullptr;
    engine::Button* btnLock = nullptr;
    engine::Text* txtLock = nullptr;
    engine::Image* imgOrder = nullptr;
    engine::Image* imgNum = nullptr;
    engine::Text* txtNum = nullptr;
    engine::Animator* numAnim = nullptr;
    // The slot's tutorial hint, kept from construction on (it moves to the slot row when shown).
    engine::Transform* finger = nullptr;

    // Weapons delivered; setting writes "OrderId_<index>GetNum".
    int32_t getNum() const { return m_getNum; }
    void SetGetNum(int32_t value);

    // Opens the slot once the player's level reaches its unlock level.
    void Fresh();
    // Puts an order into the slot; `fields` is the record split at "," (orderID, needNum, getEXP,
    // getCoin). False, with nothing changed, when the fields are not four integers.
    bool SetData(const RefOrder& row, const std::vector<std::string>& fields);
    // Counts delivered weapons; the order completes when the count becomes exactly the need.
    void FreshNum(int32_t num);
    // Completes the order: rewards, board clean-up, record cleared; `isGet` shows the reward window.
    void isFinish(bool isGet);
    void OnAddClick();
    void OnLockClick();
    // Half a second after a completion: the coins, their effect and the add button.
    engine::Routine PlayFXDelay();
    // Shows the tutorial hint above the slots.
    void ShowFinger();
    // Hides the tutorial hint when there is one.
    void HideFinger();

private:
    // Count plate text: delivered "/" needed.
    void ShowCount();

    int32_t m_getNum = 0;
};
