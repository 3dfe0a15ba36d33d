/*
 * Picks the price rule for a building's kind and reads the matching row from the factory's tables.
 * A missing row comes back as no price rather than as 0, so callers can tell "nothing to buy" from
 * "free".
 */
#include "model/UpgradePrice.h"

#include "data/RefFloorLevel.h"
#include "model/FactoryInfo.h"
#include "model/FloorInfo.h"

namespace UpgradePrice {
namespace {
std::optional<int32_t> LevelRowPrice(const FactoryInfo& factory, int32_t row) {
    const auto* found = factory.floorLevelDic.Find(row);
    if (!found || !*found) return std::nullopt;
    return (*found)->NeedCoin;
}

// Gives 1 for n of 0 or less; n may be at most 9, as 10^10 does not fit in 32 bits.
int32_t Pow10(int32_t n) {
    int32_t p = 1;
    for (int32_t i = 0; i < n; ++i) p *= 10;
    return p;
}
}  // namespace

std::optional<int32_t> Next(const FactoryInfo& factory, BuildType kind, int32_t level, int32_t shaft) {
    switch (kind) {
        case BuildType::Sword:
        case BuildType::Axe:
        case BuildType::Shield:
        case BuildType::Dagger:
        case BuildType::Ring:
            // Prices come from the first floor of that kind, so a factory without such a floor has
            // none.
            for (const auto& [id, floor] : factory.FloorDic())
                if (static_cast<int32_t>(floor->floorType()) == static_cast<int32_t>(kind))
                    return floor->NeedCoinAt(level);
            return std::nullopt;
        case BuildType::Mine: {
            if (level <= 0) return std::nullopt;
            const std::optional<int32_t> unit = LevelRowPrice(factory, 1);
            if (!unit) return std::nullopt;
            return MineCost(level, *unit, shaft);
        }
        case BuildType::Minecar:
        case BuildType::Carriage:
            return LevelRowPrice(factory, level);
        case BuildType::Meltingfurnace:
            return LevelRowPrice(factory, FurnaceRow(level));
    }
    return std::nullopt;
}

int32_t MineCost(int32_t level, int32_t needCoin, int32_t shaft) {
    // The division drops the remainder before the level is applied: needCoin 12, shaft 0 and level
    // 10 give 2 × 10 = 20, not 24.
    const int32_t unit = static_cast<int32_t>(static_cast<int64_t>(needCoin) * Pow10(shaft)) / 5;
    return static_cast<int32_t>(static_cast<int64_t>(level) * unit);
}

// The cast drops the fraction: level 4 gives 4.8 and so row 4, level 7 gives 8.4 and so row 8.
int32_t FurnaceRow(int32_t level) { return static_cast<int32_t>(static_cast<float>(level) * 1.2f); }

}  // namespace UpgradePrice
