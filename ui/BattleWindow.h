#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "engine/OrderedMap.h"
#include "engine/Routine.h"
#include "framework/BaseWindowWrapper.h"
#include "framework/Send.h"
#include "ui/AddOrderProxy.h"
#include "ui/WeaponInfo.h"

namespace engine {
class Button;
class Camera;
class Image;
class ParticleEffect;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

class RefOrder;

// The main screen, open over the factory for the whole run: the level bar, the coin label, the
// upgrade button and the order strip (the row of order slots, its toggle and the merge board).
// The strip is raised to merge weapons and lowered to watch the factory.
//
// Its parts live in separate files: BattleWindow.cpp (set-up, opening, strip, coin label,
// tutorial hints), BattleWindowLevel.cpp (level and experience), BattleWindowBoard.cpp (the merge
// board: its grid, drops, merges, deliveries and clean-up after an order) and
// BattleWindowOrders.cpp (the order slots and the handlers that feed them).
class BattleWindow : public BaseWindowWrapper<BattleWindow> {
public:
    // ---- Main screen -------------------------------------------------------------------------
    engine::Text* txtMoney = nullptr;
    // Under the coin label: "+" and the coins the last run left in the floors' boxes and on the
    // carriage, which the game pays as it starts. Shown once at the opening when there were any;
    // it floats up and fades like the factory's earn labels.
    engine::RectTransform* imgEarn = nullptr;
    engine::Text* txtEarn = nullptr;
    static constexpr float kEarnShowTime = 3;
    static constexpr float kEarnRise = 40;
    engine::Transform* orderBG = nullptr;
    // The row of order slots; each child is one slot.
    engine::Image* imgOrderBG = nullptr;
    engine::Button* btnUP = nullptr;
    // The toggle's arrow: turned 180 degrees while the strip is raised.
    engine::Image* imgUP = nullptr;
    // The strip is raised (or rising). Read by TimeMgr.
    bool isUP = false;
    // Raised and lowered positions; only their y is used, as the strip's local y.
    engine::Vec3 upOffset{0, 640, 0};
    engine::Vec3 downOffset{};
    // Strip speed in local units per second.
    float moveSpeed = 4000;
    engine::ParticleEffect* synthesis = nullptr;
    // Tutorial hints: on the upgrade button, on the toggle, and the drag hint over the board.
    engine::Transform* upgradeFinger = nullptr;
    engine::Transform* imgUpFinger = nullptr;
    engine::Transform* imgFinger = nullptr;
    // The two board items the drag hint glides between.
    engine::Transform* fingerStartPos = nullptr;
    engine::Transform* fingerMovePos = nullptr;
    // World offset of the drag hint from an item.
    engine::Vec3 fingerOffset{0.5f, 1.2f, 0};
    float fingerMoveSpeed = 2.5f;
    // The drag hint may show.
    bool isShowFinger = false;

    // ---- Merge board -------------------------------------------------------------------------
    static constexpr int kColumns = 8;
    static constexpr int kRows = 7;
    // The grid: cell [c][r] is the weapon that occupies column c, row r (row 0 the top), or null.
    std::array<std::array<WeaponInfo*, kRows>, kColumns> posInfoDic{};
    // Weapons on the board still free to merge or to be given to an order, in drop order.
    std::vector<WeaponInfo*> weaponList;
    // The last column check: the anchor columns a weapon of the tested kind may drop into.
    std::vector<int32_t> spawnPosList;
    bool isFull = false;
    // Columns that received a weapon less than a second ago (once per drop).
    std::vector<int32_t> checkPosList;
    // Drop point x of each column and the drop point y, local to the board container.
    std::array<engine::Vec3, kColumns> WeaponPos{{{-359.3f, 0, 0},
                                                  {-268.5f, 0, 0},
                                                  {-177.7f, 0, 0},
                                                  {-86.9f, 0, 0},
                                                  {3.1f, 0, 0},
                                                  {94.7f, 0, 0},
                                                  {184.6f, 0, 0},
                                                  {277.1f, 0, 0}}};
    float offsetY = -730;
    // Local scale of a dropped item.
    engine::Vec3 scale{0.8502502f, 0.8502502f, 0.8502502f};
    // The board container, parent of every item on the board.
    engine::Transform* weapon = nullptr;
    // The board accepts new picks; cleared while another window covers the screen.
    bool isOnBattle = true;
    // Camera of the interface root's child "UICamera"; the board casts its rays from it.
    engine::Camera* UICamera = nullptr;
    // The item held by the pointer, its level (index of its active image) and its name.
    engine::Transform* getWeapon = nullptr;
    int32_t getLevel = 0;
    std::string getType;
    // World position of the held image when it was picked.
    engine::Vec3 startPos{};
    // The pointer inside the held image at the pick and in this frame.
    engine::Vec2 offPos{};
    engine::Vec2 mousePos{};
    // The held image goes back to startPos at the end of this frame.
    bool isBack = false;

    // Whether the board takes a weapon of that kind now: room for it and a slot waiting for it.
    bool OrderCheck(FloorType floorType);
    // Message GetWeapon (0: FloorType kind, 1: int level): drops a weapon onto the board.
    void GetWeapon(const MsgArgs& args);
    void GetWeapon(FloorType kind, int32_t level);
    // Message FinishCheck (0: FloorType kind, 1: int the completed order's level): clears the
    // board of that kind's weapons nobody wants any more.
    void FinishCheck(const MsgArgs& args);
    void FinishCheck(FloorType kind, int32_t level);
    // Message SetData (development key): the board is never saved, so nothing happens.
    void SetData(const MsgArgs& args);
    // Fills spawnPosList and isFull for a weapon of that kind.
    void SpawnPosListCheck(FloorType floorType);
    // Empties every cell of that item, then lets the grid settle.
    void RemoveWeaponInfo(engine::GameObject* item);
    // One settling pass over the grid (a gap it leaves stays until the next removal).
    void WeaponPosInfoReset();
    // Gives waiting weapons of that kind to the first slot, in slot order, that takes any.
    void FreshOrder(FloorType floorType);
    // Half a second after a weapon is promised to a slot: the trail to the slot, then the item
    // leaves the board. `serial` is the slot's order when the weapon was promised.
    engine::Routine COGetMoveDelay(AddOrderProxy* slot, WeaponInfo* info, uint32_t serial);
    // Sells the weapons of a kind one by one, every 0.1 seconds.
    engine::Routine CORecoveryWeaponDelay(FloorType kind);
    // A second after a drop, its column takes drops again.
    engine::Routine CoRemoveCheckPos(int32_t column);
    // The merge at a release: true when the held item merged into the item under the pointer.
    bool WeaponUpgradeCheck();
    // The weapon kind's footprint on the grid.
    static int32_t WeaponWidth(FloorType kind);
    static int32_t WeaponHeight(FloorType kind);
    // The anchored position every level image of a dropped item gets.
    static engine::Vec2 ImageOffset(FloorType kind);
    // Free cells of a column above its highest occupied cell (7 when it is empty).
    int32_t FreeHeight(int32_t column) const;
    // The anchor column of a weapon in the grid, or -1 when it holds no cell.
    int32_t ColumnOf(const WeaponInfo* info) const;

    // ---- Orders ------------------------------------------------------------------------------
    // The order slots by index, in slot order.
    engine::OrderedMap<int32_t, std::unique_ptr<AddOrderProxy>> orderDic;
    // Every row of the order table, in table order.
    engine::OrderedMap<int32_t, const RefOrder*> refOrderDic;
    // Message FreshAddOrder (0: int orderID, 1: int slot index, 2: string record): the order goes
    // into its slot.
    void FreshAddOrder(const MsgArgs& args);
    // Message FloorUpgradeCheck (0: BuildType floor kind, 1: int new level): completes the orders
    // the floor now makes directly.
    void FloorUpgradeCheck(const MsgArgs& args);
    void FloorUpgradeCheck(BuildType kind, int32_t level);
    // The slot of that index, or nullptr.
    AddOrderProxy* Slot(int32_t index) const;

    // ---- Level and experience ----------------------------------------------------------------
    static constexpr std::string_view LEVEL = "Level";
    static constexpr std::string_view EXP = "EXP";
    static constexpr int BASE_EXP = 50;
    static constexpr int PER_ADD_EXP = 30;
    // The level bar and its label.
    engine::Image* imgEXP = nullptr;
    engine::Text* txtLevel = nullptr;

    int32_t Level() const { return m_level; }
    // Stores the level and writes "Level".
    void SetLevel(int32_t value);
    float exp() const { return m_exp; }
    // Stores the experience and writes "EXP".
    void SetExp(float value);
    // Experience that fills the bar at a level: 30 × level + 49.
    static float NeedEXP(int32_t level) { return static_cast<float>(PER_ADD_EXP * level + BASE_EXP - 1); }
    // Converts surplus experience into levels, then shows the label and the bar.
    void InitLevel();
    // While the experience is strictly above the need: carry the rest into the next level.
    void EXPCheck();
    // Message AddEXP (0: float amount): starts its own counting routine.
    void AddEXP(const MsgArgs& args);
    // Feeds `get` into the bar a tenth at a time, every 0.02 seconds.
    engine::Routine CoGetEXPDelay(float get);

    // ---- Window steps ------------------------------------------------------------------------
    void InitCtrl() override;
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;
    void Update() override;

    // Toggles the strip.
    void OnUPClick();
    // The upgrade button: the board takes no picks while the upgrade panel is open.
    void OnUpgradeClick();
    // Message OnOtherWindowClose: shows the slot row again.
    void OnOtherWindowClose(const MsgArgs& args);
    // Message CoinChange (0: double new amount): the coin label.
    void CoinChange(const MsgArgs& args);
    // Shows the hint of order slot 0.
    void ShowAddFinger();
    // Tutorial step after an order is accepted: the toggle's hint (while lowered), then the
    // merge demonstration.
    void ShowUpFinger();
    // The tutorial's merge demonstration: two level-0 swords, then the drag hint between them.
    engine::Routine CoShowFingerDelay();
    // Hides the drag hint for good: the tutorial is over.
    void HideDragHint();

    // The coin label text for an amount, as the opening and every coin change show it.
    static std::string MoneyLabel(double amount);
    // Shows "+amount" under the coin label for kEarnShowTime seconds; nothing for 0 or less.
    void ShowLeftover(double amount);

protected:
    bool BindTemplateHandler(engine::Button& button, std::string_view name) override;

private:
    void LoadLevel();
    void ShowLevel();
    // Every slot's Fresh, in slot order: a new level may open slots.
    void FreshSlots();
    void MoveStrip();
    void TutorialStep();
    // Whether the tutorial runs (the factory view keeps the flag).
    static bool IsOnTeach();
    // Whether an accepted order is in that slot.
    bool SlotHoldsOrder(int index) const;

    // Board parts (BattleWindowBoard.cpp).
    void InitBoard();
    void ClickCheck();
    void OnDrag();
    void ReleaseCheck();
    void BackCheck();
    // Puts a weapon anchored at `column` into the grid on top of what its columns hold.
    void LandWeapon(WeaponInfo* info, int32_t column);
    // The free weapon whose item is `item`, or nullptr.
    WeaponInfo* FreeWeaponOf(const engine::Transform* item) const;
    // Takes the item off the board: its level image off, back to the pool, out of the grid.
    // A held item is let go first.
    void TakeOffBoard(WeaponInfo* info);
    // A weapon record for a drop, reused once its item has left the board.
    WeaponInfo* NewWeaponInfo(engine::GameObject* item, FloorType kind, int32_t level);
    void FreeWeaponInfo(WeaponInfo* info);
    // The pointer inside a widget's rectangle, in the widget's local units.
    static engine::Vec2 PointerInRect(const engine::Transform* widget);
    // The active level image of an item, or nullptr.
    static engine::Transform* ActiveImage(const engine::Transform* item);
    static int32_t ActiveLevel(const engine::Transform* item);
    // The item (a collider's object on the interface layer) under the pointer, or nullptr.
    bool RaycastPointer(engine::Transform*& hit, bool& resting) const;

    // Order parts (BattleWindowOrders.cpp).
    void InitOrderTable();
    void BuildSlots();
    void RestoreSlot(AddOrderProxy& slot);

    // Where the template puts the "+amount" label; it floats up from there.
    engine::Vec2 earnFrom_{};

    int32_t m_level = 1;
    float m_exp = 0;
    // Every weapon record made so far, and those free for the next drop.
    std::vector<std::unique_ptr<WeaponInfo>> weaponInfos_;
    std::vector<WeaponInfo*> freeWeaponInfos_;
};
