#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "engine/OrderedMap.h"
#include "scene/MeltInfo.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class FactoryView;

// The melting furnace: its saved level, intake points, end point, melt periods and smoke window.
class MeltingInfo {
public:
    static constexpr std::string_view MELTINGLEVEL = "MeltingLevel";

    MeltingInfo(engine::GameObject* go, FactoryView* view);
    MeltingInfo(const MeltingInfo&) = delete;
    MeltingInfo& operator=(const MeltingInfo&) = delete;

    int32_t level() const { return m_Level; }
    // Stores the level and writes it under "MeltingLevel".
    void SetLevel(int32_t value);

    // The melt step, then the smoke window; the factor is not used.
    void Update(float speedFactor);
    // One ore has finished its slide into the furnace.
    void Fresh();
    // Opens the smoke window for an arriving ore.
    void MeltStart();
    // The next intake point, in turn.
    engine::Vec3 GetInPos();
    engine::Vec3 GetEndPos() const;
    // Seconds per ingot at the current level.
    float GetMeltTime() const;
    float GetMeltEff() const { return GetMeltTime(); }
    void Upgrade();
    // The slot's upgrade arrow for the current coins (RefreshUpgradeArrow).
    void OnCoinChange();

    engine::GameObject* itemGO = nullptr;
    engine::Transform* trans = nullptr;
    engine::Transform* melt = nullptr;
    std::unique_ptr<MeltInfo> meltInfo;
    FactoryView* factoryView = nullptr;
    BuildType buildType = BuildType::Meltingfurnace;
    engine::OrderedMap<int32_t, float> refMeltDic;
    engine::Transform* inPos = nullptr;
    std::vector<engine::Vec3> inPosList;
    int32_t inIndex = 0;
    engine::Transform* endPos = nullptr;
    bool isIngot = false;
    float lastTime = 0;
    float waitTime = 2;

private:
    int32_t m_Level = 1;
    mutable int32_t reportedLevel_ = -1;
};
