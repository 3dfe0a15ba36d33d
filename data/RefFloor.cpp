/*
 * Reads production floor rows and looks them up by floor number.
 */
#include "data/RefFloor.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefFloor>> RefFloor::cacheMap;

void RefFloor::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    FloorId = GetInt("FloorId");
    FactoryId = GetInt("FactoryId");
    floorType = GetEnum<::FloorType>("FloorType");
    // The column name and the field differ in case: "UnLockTime" in the table, UnlockTime in the
    // class.
    UnlockTime = GetInt("UnLockTime");
}

const RefFloor* RefFloor::GetRef(int32_t key) {
    const std::shared_ptr<RefFloor>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
