#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// One level of the shared level table: a floor's gain and speed, and the price figure of the
// minecar line, the furnace and the mine shafts. Table file refdata/floorlevel, key column "FloorLevel".
class RefFloorLevel : public RefBase {
public:
    int32_t FloorLevel = 0;
    int32_t FactoryType = 0;  // read, not used
    int32_t unLockTime = 0;   // read, not used
    int32_t GetCoin = 0;      // coins a floor of this level earns per weapon
    int32_t NeedCoin = 0;     // price figure of the other buildings' upgrades
    float NeedSpeed = 0;      // seconds per weapon

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefFloorLevel>> cacheMap;

    std::string GetFirstKeyName() const override { return "FloorLevel"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefFloorLevel* GetRef(int32_t key);
};
