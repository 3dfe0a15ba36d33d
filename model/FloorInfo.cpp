/*
 * Holds one floor's level and the gain, production time and prices that follow from it. The
 * constructor and UpgradeSuccess both set the level first and then refresh the derived values,
 * because the row lookup works from the current level. Rows come from the owning factory's maps,
 * which must be filled before a floor is built.
 */
#include "model/FloorInfo.h"

#include <limits>

#include "data/RefFloorLevel.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "framework/Persist.h"
#include "framework/Send.h"
#include "model/FactoryInfo.h"

FloorInfo::FloorInfo(FactoryInfo* owner, std::shared_ptr<RefFloor> row)
    : factoryInfo(owner), m_refFloor(std::move(row)) {
    // Set before the level is read, because the save key is made from the kind.
    m_floorType = m_refFloor->floorType;
    // From 0 (locked) to the kind's highest level in the build table.
    const auto* build = factoryInfo ? factoryInfo->refBuildDic.Find(static_cast<BuildType>(m_floorType)) : nullptr;
    SetLevel(SavedLevel(GetSaveKey(), 0, 0, build ? (*build)->maxLevel : -1));
    if (const RefFloorLevel* r = LevelRow()) needTime = r->NeedSpeed;
    m_state = m_level > 0 ? FloorState::Unlock : FloorState::Lock;
    // Keeps only the price rows of this floor's kind; if two rows price the same level, the first
    // one counts.
    if (factoryInfo) {
        for (const auto& [id, info] : factoryInfo->floorInfoDic)
            if (static_cast<int32_t>(info->buildType) == static_cast<int32_t>(m_floorType))
                floorInfoDic.TryAdd(info->FloorLevel, info);
    }
    gain = GetGain();
}

void FloorInfo::SetLevel(int32_t value) { Persist(GetSaveKey(), m_level, value); }

std::string FloorInfo::GetSaveKey() const {
    return "Floor_" + engine::EnumName(m_floorType);
}

void FloorInfo::UpgradeSuccess() {
    SetLevel(m_level + 1);
    m_state = FloorState::Unlock;
    if (const RefFloorLevel* r = LevelRow()) needTime = r->NeedSpeed;
    // Posted only on the step from 0 to 1. The new level, state and needTime are already set, but
    // `gain` still has its old value while the message is sent.
    if (m_level == 1) Send::SendMsg(SendType::OnFloorUnlock);
    gain = GetGain();
}

double FloorInfo::GetGain() const {
    const RefFloorLevel* r = LevelRow();
    return r ? static_cast<double>(r->GetCoin) : 0.0;
}

int32_t FloorInfo::GetNeedCoin() const { return NeedCoinAt(m_level).value_or(std::numeric_limits<int32_t>::max()); }

std::optional<int32_t> FloorInfo::NeedCoinAt(int32_t level) const {
    const std::shared_ptr<RefFloorInfo>* row = floorInfoDic.Find(level);
    if (!row) return std::nullopt;
    return (*row)->NeedCoin;
}

// FloorIds 1 to 5 give 1, 2, 3, 4, 0.
int32_t FloorInfo::GetFloorIndex() const {
    return m_refFloor->FloorId % 5;
}

void FloorInfo::AddCoin() {
    if (!factoryInfo) {
        engine::Log::Error("Factory Info is null!");
        return;
    }
    factoryInfo->AddCoin(gain);
    Send::SendMsg(SendType::FloorEarnCoin, {m_refFloor->FloorId, static_cast<int32_t>(gain)});
}

const RefFloorLevel* FloorInfo::LevelRow() const {
    if (!factoryInfo || factoryInfo->floorLevelDic.empty()) return nullptr;
    if (const auto* row = factoryInfo->floorLevelDic.Find(m_level)) return row->get();
    const RefFloorLevel* best = nullptr;
    const RefFloorLevel* lowest = nullptr;
    // With rows for levels 1, 2 and 5, level 4 uses row 2 and level 0 uses row 1. The map is not
    // empty here, so one of the two pointers is set.
    for (const auto& [lv, row] : factoryInfo->floorLevelDic) {
        if (!lowest || lv < lowest->FloorLevel) lowest = row.get();
        if (lv <= m_level && (!best || lv > best->FloorLevel)) best = row.get();
    }
    const RefFloorLevel* used = best ? best : lowest;
    // Remembers the level so that repeated lookups do not log it again; another level without a
    // row is reported anew.
    if (m_reportedLevel != m_level) {
        m_reportedLevel = m_level;
        engine::Log::Error(
            engine::Format("FloorInfo {0}: the floorlevel table has no row for level {1}; using level {2}",
                           GetSaveKey(), m_level, used->FloorLevel));
    }
    return used;
}
