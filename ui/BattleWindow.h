#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Routine.h"
#include "framework/BaseWindowWrapper.h"
#include "framework/Send.h"
#include "ui/WeaponInfo.h"

namespace engine {
class Button;
class Camera;
class Image;
class ParticleEffect;
class Text;
class Transform;
}  // namespace engine

// The main screen, open over the factory for the whole run: the level bar, the coin label, the
// upgrade button and the order strip (the row of order slots, its toggle and the merge board).
// The strip is raised to merge weapons and lowered to watch the factory.
//
// Its parts live in separate files: BattleWindow.cpp (set-up, opening, strip, coin label,
// tutorial hints) and BattleWindowLevel.cpp (level and experience); the merge board and the order
// slots add theirs beside them and hook into the set-up, the opening, the message registration and
// the per-frame step where the comments say.
class BattleWindow : public BaseWindowWrapper<BattleWindow> {
public:
    // ---- Main screen -------------------------------------------------------------------------
    engine::Text* txtMoney = nullptr;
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

    // ---- Merge board (fields the main screen itself touches) ---------------------------------
    // The board accepts new picks; cleared while another window covers the screen.
    bool isOnBattle = true;
    // Camera of the interface root's child "UICamera"; the board casts its rays from it.
    engine::Camera* UICamera = nullptr;
    // Weapons on the board still free to merge or to be given to an order, in drop order.
    std::vector<std::unique_ptr<WeaponInfo>> weaponList;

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

    // The coin label text for an amount, as the opening and every coin change show it.
    static std::string MoneyLabel(double amount);

protected:
    bool BindTemplateHandler(engine::Button& button, std::string_view name) override;

private:
    void LoadLevel();
    void ShowLevel();
    void MoveStrip();
    void TutorialStep();
    // Whether the tutorial runs (the factory view keeps the flag).
    static bool IsOnTeach();
    // Whether an accepted order is in that slot.
    static bool SlotHoldsOrder(int index);

    int32_t m_level = 1;
    float m_exp = 0;
};
