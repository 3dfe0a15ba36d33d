#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "scene/Minecar.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class FactoryView;

// The minecar line: its saved level, its four carts, the capacity rule and the train.
class TracmcarInfo {
public:
    static constexpr std::string_view MINECAR = "Minecar";
    static constexpr int32_t Base_NUM = 10;
    static constexpr int32_t ADD_NUM = 10;
    static constexpr int32_t kCarts = 4;

    TracmcarInfo(engine::GameObject* go, FactoryView* view);
    TracmcarInfo(const TracmcarInfo&) = delete;
    TracmcarInfo& operator=(const TracmcarInfo&) = delete;

    int32_t level() const { return m_Level; }
    // Stores the level and writes it under "Minecar".
    void SetLevel(int32_t value);

    // Capacities, carts in the line and their bodies for the current level.
    void UpdateMine();
    void Update();
    void Upgrade();
    // The upgrade arrow for the current coins (RefreshUpgradeArrow).
    void OnCoinChange();
    // The first cart in the line that waits for ore, or nullptr.
    Minecar* GetMinecarTarget() const;
    // The train leaves once every cart in the line is fully reserved and landed.
    bool AllFullCheck();
    void StopMinecar();
    void StartMove();
    float GetMinecarSpawnPos() const;
    // True while the constructor builds the line: the carts that join then start at the loading point
    // of their own line, not where cart 0 stands.
    bool settingUp() const { return settingUp_; }
    MinecarState GetMinecarState() const;
    int32_t GetMinecarTakeNum() const { return m_Level * 10; }
    int32_t GetMinercarNum() const { return m_Level == 20 ? 4 : m_Level / 5 + 1; }

    engine::GameObject* itemGO = nullptr;
    engine::Transform* trans = nullptr;
    FactoryView* factoryView = nullptr;
    BuildType buildType = BuildType::Minecar;
    engine::OrderedMap<int32_t, std::unique_ptr<Minecar>> minecarDic;
    engine::Transform* upgradeArrow = nullptr;

private:
    Minecar* Cart(int32_t i) const;

    int32_t m_Level = 1;
    bool settingUp_ = false;
};
