/*
 * Switches an upgrade arrow on or off from the level and the coins, looking up a price only below
 * the highest level.
 */
#include "scene/UpgradeArrow.h"

#include <optional>

#include "engine/GameObject.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryInfo.h"
#include "model/UpgradePrice.h"

void RefreshUpgradeArrow(engine::Transform* arrow, const FactoryInfo* factory, BuildType kind, int32_t level,
                         int32_t shaft) {
    if (!arrow) return;
    bool show = false;
    if (factory && level < factory->GetBuildMaxLevel(kind)) {
        const std::optional<int32_t> price = UpgradePrice::Next(*factory, kind, level, shaft);
        // Coins exactly equal to the price are enough.
        show = price && CurrencyMgr::Instance().Coin() >= *price;
    }
    arrow->gameObject()->SetActive(show);
}
