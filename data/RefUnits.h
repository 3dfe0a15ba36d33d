#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// A suffix of the short number form: 1000 to the power (UnitsID + 1). Table file refdata/units, key column "UnitsID".
class RefUnits : public RefBase {
public:
    int32_t UnitsID = 0;
    std::string Part;  // the suffix text

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefUnits>> cacheMap;

    std::string GetFirstKeyName() const override { return "UnitsID"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key; nullptr after logging "error RefUnits key:" and the key.
    static const RefUnits* GetRef(int32_t key);
};
