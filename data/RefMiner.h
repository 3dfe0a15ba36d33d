#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// Dig length and load size of a mine shaft level. Table file refdata/miner, key column "MinerLevel".
class RefMiner : public RefBase {
public:
    int32_t minerLevel = 0;
    float needTime = 0;   // seconds one dig takes
    int32_t takeNum = 0;  // ore carried out per dig

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefMiner>> cacheMap;

    std::string GetFirstKeyName() const override { return "MinerLevel"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefMiner* GetRef(int32_t key);
};
