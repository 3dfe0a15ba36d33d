/*
 * Reads the shop item rows and finds them by item ID.
 */
#include "data/RefShop.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefShop>> RefShop::cacheMap;

void RefShop::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    ItemId = GetInt("ItemId");
    // The leading :: is needed because the member UnLockType hides the enum of the same name
    // inside the class.
    UnLockType = GetEnum<::UnLockType>("UnLockType");
    Param = GetInt("Param");
    Desc = GetString("Desc");
}

const RefShop* RefShop::GetRef(int32_t key) {
    const std::shared_ptr<RefShop>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
