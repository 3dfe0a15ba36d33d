#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "engine/OrderedMap.h"
#include "scene/BuySignLook.h"
#include "scene/Tunnel.h"

namespace engine {
class Button;
class Collider;
class GameObject;
class Text3D;
class Transform;
}  // namespace engine

class FactoryView;
class RefMiner;

// One mine shaft: its saved level, buy sign, upgrade arrow and miner.
class MineInfo {
public:
    static constexpr std::string_view MINELEVEL = "Mine_";

    MineInfo(engine::GameObject* go, FactoryView* view, int32_t index);
    MineInfo(const MineInfo&) = delete;
    MineInfo& operator=(const MineInfo&) = delete;

    int32_t level() const { return m_Level; }
    // Stores the level and writes it under "Mine_" + index.
    void SetLevel(int32_t value);

    void InitMsg();
    void ClearMsg();
    // Creates the miner and indexes the miner table.
    void DicInit();
    // Pushes the level's dig length and load size into the miner.
    void Fresh();
    void Update();
    // Starts an unlocked shaft that is not yet at work.
    void StartWork();
    void Upgrade();
    // The upgrade arrow for the current coins (RefreshUpgradeArrow); a shaft not yet bought has none,
    // but its buy sign shows whether the coins reach its price (BuySignLook).
    void OnCoinChange();
    void OnUnlockClick();
    int32_t GetMineNum() const;
    float GetMineTime() const;
    float GetMinerEff() const { return GetMineTime(); }

    // Where shaft i's miner stands beside a minecar.
    static constexpr std::array<engine::Vec3, 3> offset{engine::Vec3{-0.6f, 0, 0.7f}, engine::Vec3{0, 0, 0.7f},
                                                        engine::Vec3{0.6f, 0, 0.7f}};

    engine::GameObject* itemGO = nullptr;
    engine::Transform* trans = nullptr;
    std::unique_ptr<Tunnel> tunnel;
    FactoryView* factoryView = nullptr;
    int32_t index = 0;
    engine::OrderedMap<int32_t, const RefMiner*> minerDic;
    engine::Transform* wood = nullptr;
    engine::Transform* upgradeArrow = nullptr;
    engine::Transform* unlockUI = nullptr;
    engine::Text3D* txtCoin = nullptr;
    engine::Button* btnUnlock = nullptr;
    BuySignLook signLook;
    float needMoney = 0;
    BuildType buildType = BuildType::Mine;
    // The shaft's tap target (the first of its colliders; the others cover its hill and its arrow).
    engine::Collider* col = nullptr;

private:
    const RefMiner* Row() const;
    // Every collider of the shaft object: a shaft not yet bought cannot be tapped, its sign sells it.
    void SetTapTargets(bool enabled);

    int32_t m_Level = 0;
    mutable int32_t reportedLevel_ = -1;
};
