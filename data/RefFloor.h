#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// A production floor of a factory: its number (key), factory and weapon kind. Table file refdata/floor, key column
// "FloorId".
class RefFloor : public RefBase {
public:
    int32_t FloorId = 0;  // floor number; the floors of the factory in play are 0 to 4, their kind's value
    int32_t FactoryId = 0;
    ::FloorType floorType = ::FloorType::Sword;
    int32_t UnlockTime = 0;  // read, not used

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefFloor>> cacheMap;

    std::string GetFirstKeyName() const override { return "FloorId"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefFloor* GetRef(int32_t key);
};
