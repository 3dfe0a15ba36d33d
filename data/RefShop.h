#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// An item of the dormant shop. Table file refdata/shop, key column "ItemId".
class RefShop : public RefBase {
public:
    int32_t ItemId = 0;
    ::UnLockType UnLockType = ::UnLockType::None;
    int32_t Param = 0;  // gold price or task id
    std::string Desc;

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefShop>> cacheMap;

    std::string GetFirstKeyName() const override { return "ItemId"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefShop* GetRef(int32_t key);
};
