#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/OrderedMap.h"
#include "framework/D2TableMgr.h"
#include "framework/LocalAssetMgr.h"
#include "framework/Singleton.h"

// Loads the table of a row class: its file under "refdata/" is the class name without its first
// three letters, lower-cased (RefFloorInfo reads refdata/floorinfo).
template <class T>
class BaseRefDataMgr : public Singleton<T> {
public:
    // Table loads requested and not finished; the asset loader answers at once, so it is back to 0
    // when LoadGeneric returns.
    static inline int32_t pendings = 0;

    // Fills `table` with the rows of TValue's table (field names on line 2, data from line 3).
    template <class TKey, class TValue>
    void LoadGeneric(engine::OrderedMap<TKey, std::shared_ptr<TValue>>& table) {
        ++pendings;
        const std::string name = D2TableMgr::LogName<TValue>();
        engine::Log::Info(engine::Format("LoadTable:<{0}> start ...", name));
        LocalAssetMgr::Instance().Load_RefData(name, [&table](const TextAsset* asset) {
            TableInfo info = D2TableMgr::LoadTable(asset, 2, 3);
            if (D2TableMgr::LoadByTable(table, info)) --pendings;
        });
    }
};
