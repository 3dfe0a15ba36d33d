/*
 * Reads the mine shaft level rows and finds them by level.
 */
#include "data/RefMiner.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefMiner>> RefMiner::cacheMap;

void RefMiner::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    minerLevel = GetInt("MinerLevel");
    needTime = GetFloat("NeedTime");
    takeNum = GetInt("TakeNum");
}

const RefMiner* RefMiner::GetRef(int32_t key) {
    const std::shared_ptr<RefMiner>* row = cacheMap.Find(key);
    // The raw pointer does not own the row; the shared_ptr in cacheMap does.
    return row ? row->get() : nullptr;
}
