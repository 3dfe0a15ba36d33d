/*
 * Indexes the shared tables by the keys the game looks up and owns the floors of one factory.
 * Floors are found by number, and calls about a floor are handed to it. The floors in turn read
 * these maps for their rows and come back through AddCoin to pay into the player's coins.
 */
#include "model/FactoryInfo.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "model/CurrencyMgr.h"

// Each floor gets `this` and keeps it as a plain pointer, so a factory must stay at one address
// for as long as its floors exist.
FactoryInfo::FactoryInfo(int32_t factoryID, const std::vector<std::shared_ptr<RefFloor>>& floors)
    : m_factoryID(factoryID) {
    for (const auto& [key, row] : RefFloorLevel::cacheMap) floorLevelDic.Set(row->FloorLevel, row);
    for (const auto& [key, row] : RefFloorInfo::cacheMap) floorInfoDic.Set(row->InfoID, row);
    // The start-up check allows one building row per kind; should two slip through, the first counts.
    for (const auto& [key, row] : RefBuild::cacheMap) refBuildDic.TryAdd(row->buildType, row);
    // The floors read the maps above, so they come last.
    for (const auto& row : floors) floorDic.Set(row->FloorId, std::make_unique<FloorInfo>(this, row));
}

FloorInfo* FactoryInfo::GetFloorInfoFromID(int32_t floorID) const {
    const auto* floor = floorDic.Find(floorID);
    return floor ? floor->get() : nullptr;
}

void FactoryInfo::OnFloorUpgrade(int32_t floorID) {
    if (FloorInfo* floor = GetFloorInfoFromID(floorID)) floor->UpgradeSuccess();
}

int32_t FactoryInfo::GetFloorLevelFromID(int32_t floorID) const {
    const FloorInfo* floor = GetFloorInfoFromID(floorID);
    return floor ? floor->level() : 0;
}

int32_t FactoryInfo::GetBuildMaxLevel(BuildType buildType) const {
    const auto* row = refBuildDic.Find(buildType);
    if (!row) {
        engine::Log::Error(
            engine::Format("FactoryInfo: the build table has no row for {0}", engine::EnumName(buildType)));
        return 0;
    }
    return (*row)->maxLevel;
}

// Needs an exact row, unlike FloorInfo, which falls back to a nearby level when its own is absent.
int32_t FactoryInfo::GetFloorCoin(int32_t level) const {
    const auto* row = floorLevelDic.Find(level);
    if (!row) {
        engine::Log::Error(engine::Format("FactoryInfo: the floorlevel table has no row for level {0}", level));
        return 0;
    }
    return (*row)->GetCoin;
}

void FactoryInfo::AddCoin(double gain) {
    CurrencyMgr& currency = CurrencyMgr::Instance();
    currency.SetCoin(currency.Coin() + gain);
}

bool FactoryInfo::IsUnlock() const {
    if (floorDic.empty()) {
        engine::Log::Error("floorDic count is Error!");
        return false;
    }
    // Position 0 is the floor added first, not the one with the lowest number; the empty check
    // above makes the access valid.
    return floorDic.At(0).second->level() > 0;
}
