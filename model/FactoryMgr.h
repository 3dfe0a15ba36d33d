#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "data/GameTypes.h"
#include "engine/OrderedMap.h"
#include "framework/Send.h"
#include "framework/Singleton.h"
#include "model/FactoryInfo.h"

// The factories listed in the floor table, and which one is played. Floor purchases and upgrades
// arrive as OnFloorUpgrade with the floor number.
class FactoryMgr : public Singleton<FactoryMgr> {
public:
    static constexpr std::string_view CURRENTFACTORYID = "CurrentFactoryID";

    // Reads the current factory number (1 when missing; one outside the floor table's factories is
    // logged and brought into range; written back), builds the factories and
    // registers the OnFloorUpgrade handler. Called after CurrencyMgr::Init.
    void Init();
    // One FactoryInfo per FactoryId of the floor table, in order of first appearance.
    void InitDic();
    void InitMsg();
    void ClearMsg();
    void Clear() { ClearMsg(); }
    void OnUpdate() {}

    int32_t currentFactoryID() const { return m_currentFactoryID; }
    // Stores the number and writes it under "CurrentFactoryID".
    void SetCurrentFactoryID(int32_t value);

    // The factory being played, or nullptr when the floor table has none with that number.
    FactoryInfo* GetCurrentFactoryInfo() const { return GetFactoryInfoFromID(m_currentFactoryID); }
    FactoryInfo* GetFactoryInfoFromID(int32_t factoryID) const;
    // Bus handler: args[0] is the floor number (int). Without a current factory it logs an error.
    void OnFloorUpgrade(const MsgArgs& args);
    // The current factory's answers; 0 when there is no current factory.
    int32_t GetFloorLevelFromID(int32_t floorID) const;
    int32_t GetBuildMaxLevel(BuildType buildType) const;
    int32_t GetFloorCoin(int32_t level) const;

    engine::OrderedMap<int32_t, std::unique_ptr<FactoryInfo>> factoryDic;

private:
    friend class Singleton<FactoryMgr>;
    FactoryMgr() = default;

    int32_t m_currentFactoryID = 1;
};
