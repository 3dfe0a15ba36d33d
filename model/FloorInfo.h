#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "data/GameTypes.h"
#include "data/RefFloor.h"
#include "data/RefFloorInfo.h"
#include "engine/Enum.h"
#include "engine/OrderedMap.h"

class FactoryInfo;
class RefFloorLevel;

// Only Lock and Unlock are used.
enum class FloorState : int32_t { Lock = 0, Unlock = 1, WaitCutDown = 2, CompleteCutDown = 3 };
FW_ENUM_NAMES(FloorState, {FloorState::Lock, "Lock"}, {FloorState::Unlock, "Unlock"},
              {FloorState::WaitCutDown, "WaitCutDown"}, {FloorState::CompleteCutDown, "CompleteCutDown"});

// One production floor of a factory: its saved level and what the tables derive from it.
// Gain and production time depend only on the level; prices on the kind and the level.
class FloorInfo {
public:
    // Reads the level saved under GetSaveKey() (0 when missing; a damaged level outside 0 to the
    // kind's highest level is logged and brought into range) and writes it back.
    FloorInfo(FactoryInfo* factoryInfo, std::shared_ptr<RefFloor> refFloor);

    int32_t level() const { return m_level; }
    // Stores the level and writes it under GetSaveKey().
    void SetLevel(int32_t value);
    FloorType floorType() const { return m_floorType; }
    void SetFloorType(FloorType value) { m_floorType = value; }
    FloorState State() const { return m_state; }
    void SetState(FloorState value) { m_state = value; }
    const RefFloor& refFloor() const { return *m_refFloor; }

    // "Floor_" followed by the kind's name.
    std::string GetSaveKey() const;
    // One level up: saved at once, unlocked, new production time; the first level posts
    // OnFloorUnlock (which builds the floor in the scene) before the gain is refreshed.
    void UpgradeSuccess();
    // GetCoin of the level's floor-level row.
    double GetGain() const;
    void FreshGain() { gain = GetGain(); }
    // The price of the next level (at level 0 the unlock price). A level without a price row (the
    // highest one) costs more than anyone can pay.
    int32_t GetNeedCoin() const;
    // The price of raising this floor from `level` to the next one; none without a price row.
    std::optional<int32_t> NeedCoinAt(int32_t level) const;
    int32_t GetFloorLevel() const { return m_level; }
    // The floor's position along the factory: FloorId modulo 5.
    int32_t GetFloorIndex() const;
    bool IsMax() const { return false; }
    // Adds `gain` to the coins and posts FloorEarnCoin; not used by the game (the carriage pays).
    void AddCoin();

    double gain = 0;     // coins per weapon at the current level
    float needTime = 0;  // seconds per weapon at the current level
    FactoryInfo* factoryInfo = nullptr;
    // This kind's price rows, by the level they price.
    engine::OrderedMap<int32_t, std::shared_ptr<RefFloorInfo>> floorInfoDic;

private:
    // The floor-level row of the current level. A level the table lacks (a save edited by hand)
    // uses the nearest lower row, or the lowest, and says so once.
    const RefFloorLevel* LevelRow() const;

    int32_t m_level = 0;
    FloorType m_floorType = FloorType::Sword;
    FloorState m_state = FloorState::Lock;
    std::shared_ptr<RefFloor> m_refFloor;
    mutable int32_t m_reportedLevel = -1;  // the level whose missing row was last reported
};
