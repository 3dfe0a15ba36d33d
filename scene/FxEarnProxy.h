#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"
#include "scene/ItemState.h"

namespace engine {
class Animator;
class Text3D;
}  // namespace engine

class FloorView;

// The floating "+amount" label where coins are earned (pool template "Particle"/"coinCount").
// It shows for 2 seconds, then goes back to the pool and leaves the list of the building that showed
// it (a floor's or the carriage's earnProxyList).
//   {"type":"FxEarnProxy"} on the label's root; the 3D text sits on its child kTextChild.
class FxEarnProxy : public engine::Behaviour {
public:
    static constexpr const char* kTextChild = "txtEarn";

    engine::Animator* animEarn = nullptr;
    engine::Text3D* txtEarn = nullptr;

    ItemState State() const { return m_state; }
    void SetState(ItemState value) { m_state = value; }
    // Not set by any caller; kept for the floors' use.
    FloorView* floorView() const { return m_floorView; }
    void SetFloorView(FloorView* value) { m_floorView = value; }

    // Shows "+" and the gain in the rounded short form, from the start of its animation. The
    // caller has placed the label already.
    void SetData(double gain);
    engine::Routine Delay();
    // Gives the label back to the pool and drops it from the list it was shown in.
    void ClearData();

    // How a building shows one: takes a label from the pool, puts it at `at` (without one, where the
    // pool left it) moved along x by a random amount in [-0.25, 0.25], shows `gain`, and keeps the
    // label in `shown` until it retires. nullptr when the pool has no label.
    static FxEarnProxy* Show(std::vector<FxEarnProxy*>& shown, std::optional<engine::Vec3> at, int32_t gain);
    // Drops `label` from `shown`; a label not in it changes nothing.
    static void Forget(std::vector<FxEarnProxy*>& shown, FxEarnProxy* label);

    void Awake() override;

    static void RegisterComponent();

private:
    ItemState m_state = ItemState::None;
    FloorView* m_floorView = nullptr;
    // The list of the building that showed the label; it lives as long as the game.
    std::vector<FxEarnProxy*>* shownIn_ = nullptr;
};
