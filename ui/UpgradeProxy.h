#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameTypes.h"
#include "data/RefBuild.h"
#include "data/RefFloorInfo.h"
#include "engine/Math.h"
#include "engine/OrderedMap.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class FactoryInfo;

// One row of the upgrade panel: the building of one building-table row, with its title, level,
// star progress, what it does now, the price of its next level and the button that buys it.
class UpgradeProxy {
public:
    static constexpr std::string_view greyColor = "#808080";
    static constexpr std::string_view fillColor = "#FFFFFF";
    // The button of a level the coins do not reach (or of a building at its top level), and its price.
    static constexpr std::string_view greySprite = "Atlas/ui/button_grey";
    static constexpr std::string_view dimPriceColor = "#6E6878";

    // Finds the row's parts (a missing one is logged) and greys its stars.
    UpgradeProxy(engine::GameObject* row, int32_t childIndex);
    UpgradeProxy(const UpgradeProxy&) = delete;
    UpgradeProxy& operator=(const UpgradeProxy&) = delete;

    void InitStarList();
    // Binds the row to a building row and reads the building's level from its save key.
    void SetData(std::shared_ptr<RefBuild> row, int32_t shaftIndex);
    // "Floor_" followed by the kind's name: the floor's level key.
    static std::string GetSaveKey(BuildType kind);
    // The floor number of a floor kind, -1 for the other kinds.
    static int32_t GetFloorID(BuildType kind);

    // Price, texts, images, button and stars for the current level.
    void Fresh(int32_t ignored = 0);
    void FreshProgress();
    void FreshImg();
    void FreshTxtInfo();
    void FreshBtn();
    // The button's look: the template's sprite and price colour while the next level can be bought
    // with the coins there are, the grey sprite and a dimmed price otherwise. The button still
    // answers a press either way (with a tip when nothing can be bought).
    void FreshAffordable();
    // Below the top level and the coins reach the price.
    bool CanBuy() const;

    void InitMsg();
    void ClearMsg();
    // Buys the next level when the coins reach the price and the building is below its top level.
    void OnUpgradeClick();
    // Shows the row exactly when it stands for `kind`.
    void Show(BuildType kind);
    void ClearData() { ClearMsg(); }

    // The number of stars coloured lit.
    int32_t StarsLit() const;

    engine::GameObject* itemGO = nullptr;
    int32_t index = 0;
    std::shared_ptr<RefBuild> refBuild;
    BuildType buildType = BuildType::Sword;
    int32_t buildIndex = 0;
    int32_t level = 0;
    int32_t needMoney = 0;
    engine::Button* btnUpgrade = nullptr;
    engine::Image* imgUpgrade = nullptr;
    engine::Text* txtUpgradeCoin = nullptr;
    engine::Text* txtLv = nullptr;
    engine::Image* imgProgress = nullptr;
    std::vector<engine::Image*> starList;
    engine::Text* txtEff = nullptr;
    engine::Text* txtPrice = nullptr;
    engine::Image* imgWeapon = nullptr;
    engine::Image* imgNextWeapon = nullptr;
    engine::Image* imgWeaponChild = nullptr;
    engine::Text* txtTittle = nullptr;
    FactoryInfo* factoryInfo = nullptr;
    // This kind's floor price rows, at positions 0, 1, 2 … in the factory model's order.
    engine::OrderedMap<int32_t, std::shared_ptr<RefFloorInfo>> floorInfoDic;

private:
    // The template's look of a button that buys.
    std::string buyableSprite_;
    engine::Color buyablePrice_{};
    std::optional<bool> shownBuyable_;

    int32_t maxLevel() const { return refBuild ? refBuild->maxLevel : 0; }
    // The weapon of a floor tier, "order/<Kind>-<tier>".
    void ShowWeapon(engine::Image* image, int32_t tier) const;
    // A floor bought from level 0 here is built as its buy sign would build it.
    void AfterFloorBuilt() const;
};
