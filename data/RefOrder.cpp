/*
 * Reads the customer orders and finds one by its ID.
 */
#include "data/RefOrder.h"

engine::OrderedMap<int32_t, std::shared_ptr<RefOrder>> RefOrder::cacheMap;

void RefOrder::LoadByLine(const TableRow& row, int32_t lineNumber) {
    RefBase::LoadByLine(row, lineNumber);
    orderID = GetInt("OrderID");
    needType = GetEnum<::FloorType>("NeedType");
    level = GetInt("Level");
    needNum = GetInt("NeedNum");
    GetEXP = GetInt("GetEXP");
    GetCoin = GetInt("GetCoin");
}

// The key is the order ID only; picking orders by weapon kind or level means walking cacheMap and
// comparing needType and level.
const RefOrder* RefOrder::GetRef(int32_t key) {
    const std::shared_ptr<RefOrder>* row = cacheMap.Find(key);
    return row ? row->get() : nullptr;
}
