#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// A floor kind's price of its next level (at level 0: the unlock price). Table file refdata/floorinfo, key column
// "InfoID".
class RefFloorInfo : public RefBase {
public:
    int32_t InfoID = 0;
    int32_t FloorLevel = 0;                      // the floor's current level
    ::BuildType buildType = ::BuildType::Sword;  // the floor kind, read as a building kind
    int32_t FactoryType = 0;                     // read, not used
    int32_t unLockTime = 0;                      // read, not used
    int32_t GetCoin = 0;                         // read, not used
    int32_t NeedCoin = 0;                        // coins to raise the floor from this level to the next
    float NeedSpeed = 0;                         // read, not used

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefFloorInfo>> cacheMap;

    std::string GetFirstKeyName() const override { return "InfoID"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefFloorInfo* GetRef(int32_t key);
};
