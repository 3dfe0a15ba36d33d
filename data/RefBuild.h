#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/RefBase.h"

// One building kind: its highest level. Table file refdata/build, key column "BuildID".
class RefBuild : public RefBase {
public:
    int32_t buildID = 0;
    ::BuildType buildType = ::BuildType::Sword;
    int32_t maxLevel = 0;  // highest level the building can reach
    std::string desc;      // not shown

    // Every row of the table, by key, in table order (filled at start-up, read-only after).
    static engine::OrderedMap<int32_t, std::shared_ptr<RefBuild>> cacheMap;

    std::string GetFirstKeyName() const override { return "BuildID"; }
    void LoadByLine(const TableRow& row, int32_t line) override;
    // The row with that key, or nullptr.
    static const RefBuild* GetRef(int32_t key);
};
