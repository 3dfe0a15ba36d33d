/*
 * Reads the carriage level rows and finds them by level.
 */
#include "data/RefHorse.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefHorse>> RefHorse::cacheMap;

void RefHorse::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    // The key column "HorseLevel" lands in the field named just level.
    level = GetInt("HorseLevel");
    takeNum = GetInt("TakeNum");
    waitTime = GetInt("WaitTime");
}

const RefHorse* RefHorse::GetRef(int32_t key) {
    const std::shared_ptr<RefHorse>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
