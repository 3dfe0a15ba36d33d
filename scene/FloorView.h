#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "scene/ItemState.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Image;
class MeshRenderer;
class ParticleEffect;
class Text3D;
class Transform;
class TriggerProxy;
}  // namespace engine
class FloorInfo;
class FxEarnProxy;

// One production floor in the scene: counts the ingots that roll into its trigger, makes one
// weapon per production time while ingots last, sends it along its belt, and keeps the coins of
// the weapons that reached its box until the carriage takes them.
class FloorView {
public:
    static constexpr std::string_view GETNUM = "GetNum";
    static constexpr std::string_view TAKECOIN = "TakeCoin";

    // Wires the floor object's parts, loads the saved ingots and pays out coins a previous run
    // left in the box.
    FloorView(engine::GameObject* floorObject, FloorType type);
    FloorView(const FloorView&) = delete;
    FloorView& operator=(const FloorView&) = delete;

    // Places the floor at x = -(floor number mod 5) * offset under its parent and shows it.
    void SetData(FloorInfo* info, float offset);
    void Update();
    // Trigger entry: an "Ore" object is one more ingot, and goes back to its pool.
    void OnIngotEnter(engine::Collider& self, engine::Collider& other);
    // Spends an ingot and puts a weapon of the floor's tier on the belt.
    void CreateProduct();
    // A weapon reached the box: its gain (truncated) joins the box.
    void FinishCheck();
    // Advances the production timer by the frame time * speed; runs `action` each time it reaches
    // `targetTime`, keeping the time beyond it.
    void CutDown(float speed, float targetTime, const std::function<void()>& action);
    // The upgrade arrow for the current coins (RefreshUpgradeArrow).
    void OnCoinChange();
    // House, shop sign and arrow for the current level.
    void FreshView();
    void Upgrade() { FreshView(); }
    // Shows the house model of the current tier, carrying the smoke over.
    void FreshLevel();
    void OpenBelt();
    // curCoin = sum of gainList; the box text and models follow.
    void FreshBoxUI();
    // Shows one box weapon model per entry of gainList, as far as there are models.
    void FreshBox();
    // A floating label with the gain at the earn point, kept in earnProxyList until it retires.
    void ShowEarn(int32_t gain);
    // Drops a label from earnProxyList (a retiring label does so itself).
    void HideEarn(FxEarnProxy* proxy);

    int32_t getnum() const { return m_getNum; }
    void SetGetnum(int32_t value);
    int32_t curCoin() const { return m_curCoin; }
    void SetCurCoin(int32_t value);
    FloorInfo* floorInfo() const { return m_floorInfo; }
    void SetFloorInfo(FloorInfo* value) { m_floorInfo = value; }
    FloorType floorType() const { return m_floorType; }
    void SetFloorType(FloorType value) { m_floorType = value; }
    ItemState State() const { return m_state; }
    void SetState(ItemState value) { m_state = value; }

    // Persisted keys: "<floor object name>_<kind>_GetNum" and "TakeCoin<kind>".
    const std::string& GetNumKey() const;
    std::string TakeCoinKey() const;
    // The weapon template of the current tier, "Sword-LV1" … "Ring-LV4".
    std::string WeaponTemplateName() const;
    int32_t Tier() const;

    engine::GameObject* itemGO = nullptr;
    engine::Transform* Trans = nullptr;
    engine::Transform* earnPos = nullptr;
    std::vector<FxEarnProxy*> earnProxyList;
    int32_t level = 0;
    engine::Transform* weapon = nullptr;
    engine::Animator* beltAnim = nullptr;
    engine::Animator* floorAnim = nullptr;
    engine::Transform* spawnPos = nullptr;
    engine::Transform* endPos = nullptr;
    bool startCreate = false;
    float curTime = 0;
    engine::TriggerProxy* triggerProxy = nullptr;
    float spawnTime = 0;
    engine::Vec3 rotate{0, -25, -90};
    engine::Animator* boxAnim = nullptr;
    engine::ParticleEffect* disFX = nullptr;
    engine::ParticleEffect* smokeFX = nullptr;
    engine::Transform* upgradeArrow = nullptr;
    int32_t cost = 1;
    engine::Text3D* txtNum = nullptr;
    engine::Image* imgProgress = nullptr;
    engine::Transform* house = nullptr;
    std::vector<int32_t> gainList;
    engine::Text3D* txtCoin = nullptr;
    std::vector<engine::Transform*> weaponList;
    engine::Transform* weapons = nullptr;

private:
    void SetProgress(float fill);
    void ShowGetNum();

    FloorInfo* m_floorInfo = nullptr;
    FloorType m_floorType = FloorType::Sword;
    ItemState m_state = ItemState::None;
    int32_t m_getNum = 0;
    int32_t m_curCoin = 0;
    mutable std::string getNumKey_;
    engine::MeshRenderer* progressBar_ = nullptr;  // the block on imgProgress's object, if any
};
