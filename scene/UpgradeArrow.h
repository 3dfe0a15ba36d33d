#pragma once
#include <cstdint>

#include "data/GameTypes.h"

namespace engine {
class Transform;
}  // namespace engine
class FactoryInfo;

// The upgrade arrow of every building (its child "upgrade"): shown exactly when the building is below
// the highest level of its building row and the player's coins reach the price of its next level
// (UpgradePrice). Buildings refresh it when they are set up and on every coin change; without a
// factory model, or without a price, it is hidden. `shaft` is the mine shaft's index.
void RefreshUpgradeArrow(engine::Transform* arrow, const FactoryInfo* factory, BuildType kind, int32_t level,
                         int32_t shaft = 0);
