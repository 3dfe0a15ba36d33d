/*
 * Builds the factories from the floor table and forwards floor upgrades and table questions to the
 * one being played. Init settles the current number first, then builds, then registers for
 * messages, so an upgrade message finds the factories in place. The current factory is looked up
 * by number on each call, so changing the number redirects later calls at once.
 */
#include "model/FactoryMgr.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "data/RefFloor.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "framework/LocalSave.h"
#include "framework/Persist.h"

void FactoryMgr::Init() {
    // One of the factories the floor table lists; a floor table without rows says nothing.
    int32_t lowest = INT32_MAX, highest = INT32_MIN;
    // Finds the range the saved number must lie in: rows of factories 1, 3 and 3 give 1 to 3. A
    // saved 2 would pass that range yet have no factory, which is what the check at the end of
    // Init reports.
    for (const auto& [id, row] : RefFloor::cacheMap) {
        lowest = std::min(lowest, row->FactoryId);
        highest = std::max(highest, row->FactoryId);
    }
    SetCurrentFactoryID(RefFloor::cacheMap.empty() ? LocalSave::GetInt(CURRENTFACTORYID, 1)
                                                   : SavedInt(CURRENTFACTORYID, 1, lowest, highest));
    InitDic();
    InitMsg();
    if (!GetCurrentFactoryInfo())
        engine::Log::Error(
            engine::Format("FactoryMgr: the floor table has no floors of the current factory {0}", m_currentFactoryID));
}

void FactoryMgr::InitDic() {
    // Rows are grouped first because a factory needs its full list of floors when it is
    // constructed.
    engine::OrderedMap<int32_t, std::vector<std::shared_ptr<RefFloor>>> groups;
    for (const auto& [id, row] : RefFloor::cacheMap) groups[row->FactoryId].push_back(row);
    // A factory that already exists is kept, so calling this again leaves pointers to it valid.
    for (const auto& [factoryID, rows] : groups)
        if (!factoryDic.Contains(factoryID)) factoryDic.Set(factoryID, std::make_unique<FactoryInfo>(factoryID, rows));
}

void FactoryMgr::InitMsg() {
    Send::RegisterMsg(SendType::OnFloorUpgrade, {this, &FactoryMgr::OnFloorUpgrade});
}

void FactoryMgr::ClearMsg() {
    // Names the same object and method as InitMsg, which identifies the handler to remove.
    Send::UnregisterMsg(SendType::OnFloorUpgrade, {this, &FactoryMgr::OnFloorUpgrade});
}

void FactoryMgr::SetCurrentFactoryID(int32_t value) { Persist(CURRENTFACTORYID, m_currentFactoryID, value); }

FactoryInfo* FactoryMgr::GetFactoryInfoFromID(int32_t factoryID) const {
    const auto* factory = factoryDic.Find(factoryID);
    return factory ? factory->get() : nullptr;
}

void FactoryMgr::OnFloorUpgrade(const MsgArgs& args) {
    // The argument must be present and hold exactly an int; otherwise at() or any_cast throws.
    const int floorID = std::any_cast<int>(args.at(0));
    FactoryInfo* factory = GetCurrentFactoryInfo();
    if (!factory) {
        engine::Log::Error(engine::Format("FactoryMgr: floor {0} cannot be upgraded, there is no factory {1}", floorID,
                                          m_currentFactoryID));
        return;
    }
    factory->OnFloorUpgrade(floorID);
}

int32_t FactoryMgr::GetFloorLevelFromID(int32_t floorID) const {
    const FactoryInfo* factory = GetCurrentFactoryInfo();
    return factory ? factory->GetFloorLevelFromID(floorID) : 0;
}

int32_t FactoryMgr::GetBuildMaxLevel(BuildType buildType) const {
    const FactoryInfo* factory = GetCurrentFactoryInfo();
    return factory ? factory->GetBuildMaxLevel(buildType) : 0;
}

int32_t FactoryMgr::GetFloorCoin(int32_t level) const {
    const FactoryInfo* factory = GetCurrentFactoryInfo();
    return factory ? factory->GetFloorCoin(level) : 0;
}
