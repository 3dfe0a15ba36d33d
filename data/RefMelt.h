#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// Melt period of a furnace level. Table file refdata/melt, key column "MeltLevel".
class RefMelt : public RefBase {
public:
    int32_t meltLevel = 0;
    float waitTime = 0;  // seconds to melt one ore into one ingot

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefMelt>> cacheMap;

    std::string GetFirstKeyName() const override { return "MeltLevel"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefMelt* GetRef(int32_t key);
};
