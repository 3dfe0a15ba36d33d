/*
 * Reads the shared level table, whose key is the level itself, so a level can be passed straight
 * to GetRef.
 */
#include "data/RefFloorLevel.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefFloorLevel>> RefFloorLevel::cacheMap;

void RefFloorLevel::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    FloorLevel = GetInt("FloorLevel");
    FactoryType = GetInt("FactoryType");
    unLockTime = GetInt("UnLockTime");
    GetCoin = GetInt("GetCoin");
    NeedCoin = GetInt("NeedCoin");
    NeedSpeed = GetFloat("NeedSpeed");
}

// A level without a row gives nullptr, so test the result before reading a price or speed from it.
const RefFloorLevel* RefFloorLevel::GetRef(int32_t key) {
    const std::shared_ptr<RefFloorLevel>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
