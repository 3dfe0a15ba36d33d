#pragma once
#include <cstdint>
#include <optional>

#include "data/GameTypes.h"

class FactoryInfo;

// The price of a building's next level, one rule per kind, read from the factory's tables. The
// buildings' upgrade arrows ask here, and so must the upgrade panel: the price it shows is then the
// one behind the arrow.
namespace UpgradePrice {

// The coins for the next level of the building of `kind` that stands at `level`; `shaft` is the
// mine shaft's index (0 for every other kind). None when the building has no next level to buy:
// the tables price none, or it is a shaft not yet bought (its sign sells it, Mine_i at 0).
//   floors   the floor's own price row of `level` (FloorInfo; at level 0 its unlock price)
//   Mine     level × ⌊NeedCoin of level row 1 × 10^shaft / 5⌋ (MineCost)
//   Minecar  NeedCoin of level row `level`
//   furnace  NeedCoin of level row ⌊level × 1.2⌋ (FurnaceRow)
//   Carriage NeedCoin of level row `level`
std::optional<int32_t> Next(const FactoryInfo& factory, BuildType kind, int32_t level, int32_t shaft = 0);

// Shaft `shaft` at `level`, from the level-1 row's NeedCoin: level × ⌊needCoin × 10^shaft / 5⌋ in
// 32-bit integers, wrapping as they do.
int32_t MineCost(int32_t level, int32_t needCoin, int32_t shaft);

// The level row whose NeedCoin prices the furnace's next level: ⌊level × 1.2⌋ in single precision
// (so that 5, 10, 15 give 6, 12, 18 exactly).
int32_t FurnaceRow(int32_t level);

}  // namespace UpgradePrice
