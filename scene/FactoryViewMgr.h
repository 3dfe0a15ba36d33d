#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/OrderedMap.h"
#include "framework/Send.h"
#include "framework/Singleton.h"

namespace engine {
class SplinePath;
class Transform;
}  // namespace engine
class FactoryInfo;
class FactoryView;

// Builds the scene of the current factory from the factory model and drives it every frame; the
// rest of the game reaches the floors and the raw material chain through it. Also keeps the
// tutorial flag.
class FactoryViewMgr : public Singleton<FactoryViewMgr> {
public:
    static constexpr std::string_view ISONTEACH = "IsOnTeach";
    // Distance between neighbouring floors along x.
    static constexpr float FLOOR_OFFSET = 5.0f;

    // Builds the current factory's view, registers the handlers, refreshes the upgrade arrows for the
    // coins the floors paid out while being built, and reads the tutorial flag.
    void Init();
    void InitFactory();
    // The view of that factory, built (from template "Prefab/Factory/Factory_<id>") the first time.
    FactoryView* CreateView(FactoryInfo* info);
    // Registers OnFloorUnlock, OnFloorUpgrade, FloorEarnCoin, OnEfficiencyUpgrade, CoinChange.
    void InitMsg();
    void ClearMsg();
    void Clear() { ClearMsg(); }
    void Update();

    bool isOnTeach() const { return m_isOnTeach; }
    // Stores the flag and writes "IsOnTeach".
    void SetIsOnTeach(bool value);

    int32_t GetGetCurrentFloorCount() const;
    engine::Transform* GetHorseLine() const;
    // The ingot paths, or none without a view.
    const std::vector<engine::SplinePath*>* GetSpLine() const;
    // The current factory's FactoryView::GetIngotPath; nullptr without a factory.
    engine::SplinePath* GetIngotPath(int32_t turn) const;
    // One ore has reached the furnace's stock.
    void AddMeltNum();
    // What the upgrade panel shows of the chain's buildings.
    int32_t GetMineNum(int32_t index) const;
    float GetMineTime(int32_t index) const;
    float GetMeltEff() const;
    int32_t GetMinecarTakeNum() const;
    int32_t GetMinerCarNum() const;
    std::optional<std::vector<int32_t>> GetWeaponBoxList(const engine::Transform* floor) const;
    const std::vector<int32_t>* WeaponBox(const engine::Transform* floor) const;
    void SetWeaponBoxList(const engine::Transform* floor, const std::vector<int32_t>& list);

    void OnFloorUnlock(const MsgArgs& args);
    void OnFloorUpgrade(const MsgArgs& args);
    void FloorEarnCoin(const MsgArgs& args);
    void OnEfficiencyUpgrade(const MsgArgs& args);
    void CoinChange(const MsgArgs& args);
    // The factory's item pools, filled ahead once the game starts.
    void OnGameStart(const MsgArgs& args);

    FactoryView* currentFactoryView = nullptr;
    engine::OrderedMap<int32_t, std::unique_ptr<FactoryView>> factoryViewDic;
    FactoryInfo* factoryInfo = nullptr;

private:
    friend class Singleton<FactoryViewMgr>;
    FactoryViewMgr();
    ~FactoryViewMgr() override;

    bool m_isOnTeach = true;
};
