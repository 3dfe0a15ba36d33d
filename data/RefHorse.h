#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// Capacity and route-end wait of a carriage level. Table file refdata/horse, key column "HorseLevel".
class RefHorse : public RefBase {
public:
    int32_t level = 0;
    int32_t takeNum = 0;   // weapons the carriage can load
    int32_t waitTime = 0;  // whole seconds waited at the route's end

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefHorse>> cacheMap;

    std::string GetFirstKeyName() const override { return "HorseLevel"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefHorse* GetRef(int32_t key);
};
