#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// A customer order of the order pool. Table file refdata/order, key column "OrderID".
class RefOrder : public RefBase {
public:
    int32_t orderID = 0;
    ::FloorType needType = ::FloorType::Sword;  // weapon kind wanted
    int32_t level = 0;                          // weapon level wanted (board level + 1)
    int32_t needNum = 0;                        // base quantity the coin reward is scaled from
    int32_t GetEXP = 0;                         // experience reward
    int32_t GetCoin = 0;                        // coin reward for the base quantity

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefOrder>> cacheMap;

    std::string GetFirstKeyName() const override { return "OrderID"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefOrder* GetRef(int32_t key);
};
