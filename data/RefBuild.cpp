/*
 * Fills one building row from its table line and finds rows by key.
 */
#include "data/RefBuild.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefBuild>> RefBuild::cacheMap;

void RefBuild::LoadByLine(const TableRow& row, int32_t lineNumber) {
    // The getters below take no row argument, so the base call that receives the row comes first.
    RefBase::LoadByLine(row, lineNumber);
    buildID = GetInt("BuildID");
    buildType = GetEnum<::BuildType>("BuildType");
    maxLevel = GetInt("MaxLevel");
    desc = GetString("Desc");
}

const RefBuild* RefBuild::GetRef(int32_t key) {
    const std::shared_ptr<RefBuild>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
