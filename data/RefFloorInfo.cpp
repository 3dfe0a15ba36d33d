/*
 * Reads the floor price rows; GetRef takes an InfoID, not a floor level.
 */
#include "data/RefFloorInfo.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefFloorInfo>> RefFloorInfo::cacheMap;

void RefFloorInfo::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    InfoID = GetInt("InfoID");
    FloorLevel = GetInt("FloorLevel");
    // The column is called FloorType but is read as BuildType; values 0 to 4 mean the same kinds
    // in both, while 5 is Mine here and empty there.
    buildType = GetEnum<::BuildType>("FloorType");
    FactoryType = GetInt("FactoryType");
    unLockTime = GetInt("UnLockTime");
    GetCoin = GetInt("GetCoin");
    NeedCoin = GetInt("NeedCoin");
    NeedSpeed = GetFloat("NeedSpeed");
}

const RefFloorInfo* RefFloorInfo::GetRef(int32_t key) {
    const std::shared_ptr<RefFloorInfo>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
