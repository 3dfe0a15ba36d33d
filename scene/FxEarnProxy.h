#pragma once
#include "engine/Component.h"
#include "engine/Routine.h"
#include "scene/ItemState.h"

namespace engine {
class Animator;
class Text3D;
}  // namespace engine

class FloorView;

// The floating "+amount" label where coins are earned (pool template "Particle"/"coinCount").
// It shows for 2 seconds, then goes back to the pool.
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
    // Gives the label back to the pool and lets the carriage forget it.
    void ClearData();

    void Awake() override;

    static void RegisterComponent();

private:
    ItemState m_state = ItemState::None;
    FloorView* m_floorView = nullptr;
};
