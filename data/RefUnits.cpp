/*
 * Reads the number suffix rows and finds them by key, logging a failed lookup.
 */
#include "data/RefUnits.h"

#include <string>

#include "engine/Log.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefUnits>> RefUnits::cacheMap;

void RefUnits::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    UnitsID = GetInt("UnitsID");
    Part = GetString("Part");
}

const RefUnits* RefUnits::GetRef(int32_t key) {
    const std::shared_ptr<RefUnits>* row = cacheMap.Find(key);
    // Unlike the other tables' GetRef, each miss here writes an error, so it is a poor way to
    // probe for the last suffix.
    if (!row) {
        engine::Log::Error("error RefUnits key:" + std::to_string(key));
        return nullptr;
    }
    return row->get();
}
