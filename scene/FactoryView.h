#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "data/GameTypes.h"
#include "engine/Math.h"
#include "engine/OrderedMap.h"

namespace engine {
class GameObject;
class SplinePath;
class Transform;
}  // namespace engine
class FactoryInfo;
class FloorUnlockProxy;
class FloorView;
class MeltingInfo;
class MineInfo;
class Minecar;
class TracmcarInfo;

// The scene of one factory: wraps the factory object, owns a controller per building (the floors,
// the buy signs and the raw material chain) and forwards frame updates, coin changes and upgrade
// notices to them.
class FactoryView {
public:
    // Finds the fixed children of the factory object and collects the ingot paths.
    explicit FactoryView(engine::GameObject* factoryObject);
    ~FactoryView();
    FactoryView(const FactoryView&) = delete;
    FactoryView& operator=(const FactoryView&) = delete;

    // Builds the chain, the unlocked floors (without animations) and the buy signs.
    void SetData(FactoryInfo* info);
    void MeltInfoInit();
    void TramcarInfoInit();
    void MineInfoInit();
    // Fills the pools of ore lumps and ingots for a factory in full swing.
    void FillItemPools();
    // Builds a view for every unlocked floor that has none; with `isChangeCam` the new floor
    // plays its appearance (and opens its belt from the second floor on).
    void CreateFloorView(bool isChangeCam);
    // The factory stands at the world origin.
    void Show();
    // One frame: shafts, minecar line, furnace, then the floors in the order they were built.
    void Update();
    // The coins changed: every building's upgrade arrow and the look of the buy signs.
    void OnCoinChange();
    void RefreshFloor(int32_t floorID);
    void RefreshEff(BuildType type, int32_t index);
    FloorView* GetFloorViewWithFloorID(int32_t floorID) const;
    int32_t GetCurrentFloorCount() const { return static_cast<int32_t>(floorViewDic.size()); }
    void StartWork();
    // The first minecar waiting for ore, or nullptr.
    Minecar* GetMinecarTarget() const;
    // The furnace's next intake point, its end point, and the arrival of one ore.
    engine::Vec3 GetInPos();
    engine::Vec3 GetEndPos() const;
    void MeltStart();
    void AddMeltNum();
    engine::Transform* GetHorseLine() const { return horseLine; }
    // World position of the built floor with the lowest number, or of the one with the highest.
    engine::Vec3 GetFloorPos(bool isFirst) const;
    // The path of the ingots to the `turn`-th built floor, in the order the floors were built;
    // nullptr for a turn past them, or (logged once) when the factory has no path for that floor.
    engine::SplinePath* GetIngotPath(int32_t turn) const;
    // The position (0 to 4) of the lowest floor not built yet; -1 when all five are.
    int32_t LowestLockedFloor() const;
    // The box of the floor whose object has that transform; none when no floor matches.
    std::optional<std::vector<int32_t>> GetWeaponBoxList(const engine::Transform* floor) const;
    // The same list where it lies, or nullptr: looked at without a copy.
    const std::vector<int32_t>* WeaponBox(const engine::Transform* floor) const;
    void SetWeaponBoxList(const engine::Transform* floor, const std::vector<int32_t>& list);

    // Creates the buy signs and shows the next one.
    void FloorUnlockInit();
    // Shows the sign of the lowest floor not built yet and hides the others (all of them when the
    // five are bought).
    void FreshFloorUnlock();
    // The unlock price of a floor kind in the current factory; 0 when the tables have none.
    int32_t GetUnlockMoney(FloorType type) const;
    // Index of the shown buy sign, -1 for none.
    int32_t ShownUnlockSign() const;

    FactoryInfo* factoryInfo = nullptr;
    engine::GameObject* ItemGO = nullptr;
    engine::Transform* Trans = nullptr;
    engine::Transform* floorParent = nullptr;
    engine::OrderedMap<int32_t, std::unique_ptr<FloorView>> floorViewDic;
    std::vector<FloorView*> floorViewList;  // never filled
    engine::Transform* melt = nullptr;
    std::unique_ptr<MeltingInfo> meltingInfo;
    engine::Transform* tramcar = nullptr;
    std::unique_ptr<TracmcarInfo> tracmcarInfo;
    engine::Transform* mine = nullptr;
    engine::OrderedMap<int32_t, std::unique_ptr<MineInfo>> mineInfoDic;
    MineInfo* mineInfo = nullptr;  // never set
    engine::Transform* horseLine = nullptr;
    engine::Transform* oreLine = nullptr;
    std::vector<engine::SplinePath*> spComList;
    engine::Transform* floorUnlock = nullptr;
    engine::OrderedMap<int32_t, std::unique_ptr<FloorUnlockProxy>> floorUnlockDic;

private:
    // A floor built while a floor before it is not (a save edited by hand or damaged) is logged once.
    void ReportFloorGap() const;
    mutable uint32_t reportedNoPath_ = 0;  // floor positions whose missing ingot path was logged
};
