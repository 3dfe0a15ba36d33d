#pragma once
#include <cstdint>

#include "engine/Enum.h"

// The kind of every building: its tag for tapping and the key of the building table. The five
// weapon kinds share their values with FloorType, so a floor's number is its kind's value.
enum class BuildType : int32_t {
    Sword = 0,
    Axe = 1,
    Shield = 2,
    Dagger = 3,
    Ring = 4,
    Mine = 5,
    Minecar = 6,
    Meltingfurnace = 7,
    Carriage = 8,
};

// The weapon kind of a production floor, an order or a board weapon; `empty` means none.
enum class FloorType : int32_t {
    Sword = 0,
    Axe = 1,
    Shield = 2,
    Dagger = 3,
    Ring = 4,
    empty = 5,
};

// How a shop item is unlocked (the dormant shop).
enum class UnLockType : int32_t {
    None = 0,
    Gold = 1,
    Task = 2,
};

FW_ENUM_NAMES(BuildType, {BuildType::Sword, "Sword"}, {BuildType::Axe, "Axe"}, {BuildType::Shield, "Shield"},
              {BuildType::Dagger, "Dagger"}, {BuildType::Ring, "Ring"}, {BuildType::Mine, "Mine"},
              {BuildType::Minecar, "Minecar"}, {BuildType::Meltingfurnace, "Meltingfurnace"},
              {BuildType::Carriage, "Carriage"});
FW_ENUM_NAMES(FloorType, {FloorType::Sword, "Sword"}, {FloorType::Axe, "Axe"}, {FloorType::Shield, "Shield"},
              {FloorType::Dagger, "Dagger"}, {FloorType::Ring, "Ring"}, {FloorType::empty, "empty"});
FW_ENUM_NAMES(UnLockType, {UnLockType::None, "None"}, {UnLockType::Gold, "Gold"}, {UnLockType::Task, "Task"});

// Whether a building kind is one of the five production floors.
constexpr bool IsFloorKind(BuildType type) {
    return static_cast<int32_t>(type) >= 0 && static_cast<int32_t>(type) <= static_cast<int32_t>(BuildType::Ring);
}
