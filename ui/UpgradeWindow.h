#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "data/GameTypes.h"
#include "data/RefBuild.h"
#include "engine/OrderedMap.h"
#include "framework/BaseWindowWrapper.h"
#include "framework/Send.h"
#include "ui/UpgradeProxy.h"

namespace engine {
class Button;
class Transform;
}  // namespace engine

// The upgrade panel: one row per building-table row, in table order, of which it shows the rows of
// the building the player tapped. A row buys its building's next level.
class UpgradeWindow : public BaseWindowWrapper<UpgradeWindow> {
public:
    engine::Button* btnClose = nullptr;
    // The row container "Root/BG/BG/Item"; its children are the rows.
    engine::Transform* item = nullptr;
    // Every building-table row, at positions 0, 1, 2 … in table order.
    engine::OrderedMap<int32_t, std::shared_ptr<RefBuild>> refbuildDic;
    // One row per child of the container, by child index.
    engine::OrderedMap<int32_t, std::unique_ptr<UpgradeProxy>> upgradeDic;

    void InitCtrl() override;
    void DicInit();
    void BuildInit();
    void InitMsg() override;
    void ClearMsg() override;
    // Fills every row from the saved levels and shows the rows of `kind`, whose buttons now answer.
    void UpgradeInfoFresh(BuildType kind, int32_t index);
    // Closes the panel: the main screen takes taps again, and no row answers until the next opening.
    void OnCloseClick();
    // Message CoinChange: the shown rows' buttons show whether the coins reach their price.
    void CoinChange(const MsgArgs& args);
    // The rows shown now, in row order.
    std::vector<const UpgradeProxy*> ShownRows() const;

    // Opens the panel on a building: what a tap on it in the factory does.
    static void OpenFor(BuildType kind, int32_t index);
    // Opens the panel on the production floor of the lowest level, the first in floor order among
    // equals (a floor still to buy counts as level 0): the main screen's upgrade button.
    static void OpenForLowestFloor();
    // That floor's kind; the sword floor when there is no factory.
    static BuildType LowestFloor();
};
