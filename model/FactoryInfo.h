#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "data/GameTypes.h"
#include "data/RefBuild.h"
#include "data/RefFloor.h"
#include "data/RefFloorInfo.h"
#include "data/RefFloorLevel.h"
#include "engine/OrderedMap.h"
#include "model/FloorInfo.h"

// One factory: its floors, and the level, price and building tables the rest of the game reads.
// The three table maps hold every row of their tables, whatever the factory.
class FactoryInfo {
public:
    static constexpr int32_t MAX_FLOOR_COUNT = 5;

    // Indexes the tables, then builds a floor for each of `floors` in the given order.
    FactoryInfo(int32_t factoryID, const std::vector<std::shared_ptr<RefFloor>>& floors);
    FactoryInfo(const FactoryInfo&) = delete;
    FactoryInfo& operator=(const FactoryInfo&) = delete;

    int32_t FactoryID() const { return m_factoryID; }
    // The floors by floor number, in floor-table order.
    engine::OrderedMap<int32_t, std::unique_ptr<FloorInfo>>& FloorDic() { return floorDic; }
    const engine::OrderedMap<int32_t, std::unique_ptr<FloorInfo>>& FloorDic() const { return floorDic; }

    // The floor with that number, or nullptr.
    FloorInfo* GetFloorInfoFromID(int32_t floorID) const;
    // Raises that floor by one level; a number the factory does not have (-1 for a building that
    // is not a floor) does nothing.
    void OnFloorUpgrade(int32_t floorID);
    // That floor's level; 0 for a number the factory does not have.
    int32_t GetFloorLevelFromID(int32_t floorID) const;
    // maxLevel of the kind's building row; 0 (logged) when the building table has none.
    int32_t GetBuildMaxLevel(BuildType buildType) const;
    // GetCoin of that level's floor-level row; 0 (logged) when the table has none.
    int32_t GetFloorCoin(int32_t level) const;
    // Coins += gain.
    void AddCoin(double gain);
    // Whether the first floor (in floor-table order) is bought; not used by the game.
    bool IsUnlock() const;

    engine::OrderedMap<int32_t, std::unique_ptr<FloorInfo>> floorDic;
    engine::OrderedMap<int32_t, std::shared_ptr<RefFloorLevel>> floorLevelDic;  // by FloorLevel
    engine::OrderedMap<int32_t, std::shared_ptr<RefFloorInfo>> floorInfoDic;    // by InfoID
    engine::OrderedMap<BuildType, std::shared_ptr<RefBuild>> refBuildDic;       // by buildType

private:
    int32_t m_factoryID = 0;
};
