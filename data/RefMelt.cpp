/*
 * Reads the furnace level rows and finds them by level.
 */
#include "data/RefMelt.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefMelt>> RefMelt::cacheMap;

void RefMelt::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    meltLevel = GetInt("MeltLevel");
    // Read as a float, so a period can hold part of a second, unlike RefHorse::waitTime.
    waitTime = GetFloat("WaitTime");
}

const RefMelt* RefMelt::GetRef(int32_t key) {
    const std::shared_ptr<RefMelt>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
