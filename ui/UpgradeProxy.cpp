/*
 * Binds one panel row to a building, shows its level and buys the next one. SetData picks the
 * building and reads its level from the save; Fresh then works out the price into needMoney and
 * repaints texts, progress, images, stars and button. CanBuy, FreshAffordable and OnUpgradeClick
 * work from that stored price, so Fresh has to follow SetData before the button is used. A
 * purchase tells the building to upgrade itself, takes the coins, raises the row's own level to
 * match and runs Fresh again. Widgets the template lacks stay null, and the painting code skips
 * them.
 */
#include "ui/UpgradeProxy.h"

#include <limits>
#include <optional>

#include "data/RefFloorLevel.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/LocalAssetMgr.h"
#include "framework/LocalSave.h"
#include "framework/MsgTipWindow.h"
#include "framework/Send.h"
#include "framework/ToolMgr.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryInfo.h"
#include "model/FactoryMgr.h"
#include "model/UpgradePrice.h"
#include "scene/FactoryView.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorUnlockProxy.h"
#include "scene/HorseMgr.h"
#include "scene/MeltingInfo.h"
#include "scene/MineInfo.h"
#include "scene/TracmcarInfo.h"

namespace {
// Every price and amount on screen is a coin amount in the short form.
std::string Coins(double amount) { return ToolMgr::Instance().ACNum(amount, false, 3); }

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetShown(engine::Component* widget, bool shown) {
    if (widget) widget->gameObject()->SetActive(shown);
}

// Progress toward the next star: the levels past the last lit star out of the levels one star
// stands for; full at the top level, empty again once a star is reached.
float StarProgress(int32_t level, int32_t maxLevel, float starShare) {
    // For level 7 of 20 with a share of 0.25, a star stands for 5 levels and the fill is 2 / 5 =
    // 0.4; level 10 gives 0. A maximum of 0 skips the division.
    const float perStar = static_cast<float>(maxLevel) * starShare;
    float fill = perStar > 0 ? static_cast<float>(level % 5) / perStar : 0.0f;
    if (level >= maxLevel) fill = 1;
    else if (fill >= 1) fill = 0;
    return fill;
}
}  // namespace

UpgradeProxy::UpgradeProxy(engine::GameObject* row, int32_t childIndex) : itemGO(row), index(childIndex) {
    engine::Transform* t = row->transform();
    // T is deduced from the field, so the member's declared type decides which component is looked
    // up. A missing child and a child without that component are logged alike and leave the field
    // null.
    auto find = [&]<class T>(T*& field, const char* path) {
        engine::Transform* child = t->Find(path);
        field = child ? child->gameObject()->GetComponent<T>() : nullptr;
        if (!field) engine::Log::Error("UpgradeProxy: the row " + t->Path() + " has no " + path);
    };
    find(btnUpgrade, "btnUpgrade");
    // The button and its picture are two components of the same object, hence the same path twice.
    find(imgUpgrade, "btnUpgrade");
    find(txtUpgradeCoin, "btnUpgrade/txtCoin");
    find(txtLv, "LV");
    find(imgProgress, "LV/imgProgress");
    find(txtEff, "Content/txtEff");
    find(txtPrice, "Content/txtEff (1)");
    find(imgWeapon, "imgWeapon");
    find(imgNextWeapon, "imgNextWeapon");
    find(imgWeaponChild, "imgWeapon/imgWeapon");
    find(txtTittle, "Title");
    InitStarList();
    // The template's look is remembered before the first FreshAffordable can replace it, since it
    // is what gets restored when a level becomes buyable.
    if (imgUpgrade) buyableSprite_ = imgUpgrade->spritePath();
    if (txtUpgradeCoin) buyablePrice_ = txtUpgradeCoin->color();
    factoryInfo = FactoryMgr::Instance().GetCurrentFactoryInfo();
}

// Needs imgProgress bound already, because the stars are its children; their child order is the
// order in which FreshBtn lights them. Children without an image are left out and so do not count
// when the levels are divided among the stars.
void UpgradeProxy::InitStarList() {
    starList.clear();
    if (!imgProgress) return;
    const engine::Color grey = ToolMgr::Instance().HexToColor(greyColor);
    for (engine::Transform* child : imgProgress->transform()->children())
        if (auto* star = child->gameObject()->GetComponent<engine::Image>()) {
            star->SetColor(grey);
            starList.push_back(star);
        }
}

std::string UpgradeProxy::GetSaveKey(BuildType kind) { return "Floor_" + engine::EnumName(kind); }

int32_t UpgradeProxy::GetFloorID(BuildType kind) { return IsFloorKind(kind) ? static_cast<int32_t>(kind) : -1; }

// The mine, furnace, minecar and carriage default to level 1 when nothing is saved, while a floor
// defaults to 0, which means not built yet. A null row leaves refBuild empty: Fresh then does
// nothing and Show hides the row.
void UpgradeProxy::SetData(std::shared_ptr<RefBuild> row, int32_t shaftIndex) {
    refBuild = std::move(row);
    if (!refBuild) return;
    buildType = refBuild->buildType;
    buildIndex = shaftIndex;
    // The same keys the buildings write their levels under.
    switch (buildType) {
        case BuildType::Mine: {
            const std::string index = std::to_string(buildIndex);
            level = LocalSave::GetInt(std::string(MineInfo::MINELEVEL) + index, 1);
            SetText(txtTittle, "Mine-" + index);
            break;
        }
        case BuildType::Meltingfurnace:
            level = LocalSave::GetInt(MeltingInfo::MELTINGLEVEL, 1);
            break;
        case BuildType::Minecar:
            level = LocalSave::GetInt(TracmcarInfo::MINECAR, 1);
            break;
        case BuildType::Carriage:
            level = LocalSave::GetInt(HorseMgr::CARRIAGE, 1);
            break;
        default:
            level = LocalSave::GetInt(GetSaveKey(buildType), 0);
            SetText(txtTittle, "Forging-" + engine::EnumName(buildType));
            break;
    }
    floorInfoDic.Clear();
    if (factoryInfo) {
        int32_t position = 0;
        for (const auto& [id, info] : factoryInfo->floorInfoDic)
            if (info->buildType == buildType) floorInfoDic.Set(position++, info);
    }
}

void UpgradeProxy::Fresh(int32_t) {
    if (!refBuild) return;
    // One price rule per kind, the one behind the building's own upgrade arrow.
    const std::optional<int32_t> price =
        factoryInfo ? UpgradePrice::Next(*factoryInfo, buildType, level, buildIndex) : std::nullopt;
    // A level without a price costs the largest int32 value, which keeps CanBuy false for any
    // smaller balance.
    needMoney = price.value_or(std::numeric_limits<int32_t>::max());
    // At the top level a missing price is no error, as there is no next level to sell.
    if (!price && level < maxLevel())
        engine::Log::Error(engine::Format("UpgradeProxy: the tables price no level {0} of {1}; it cannot be bought",
                                          level + 1, engine::EnumName(buildType)));
    const FactoryViewMgr& views = FactoryViewMgr::Instance();
    switch (buildType) {
        case BuildType::Mine:
            // The mine's bar shows the whole climb instead of the way to the next star: level 5 of
            // 20 fills a quarter.
            if (imgProgress)
                imgProgress->SetFillAmount(maxLevel() > 0 ? static_cast<float>(level) / static_cast<float>(maxLevel()) : 0);
            SetText(txtEff, engine::Format("{0}s", views.GetMineTime(buildIndex)));
            SetText(txtPrice, std::to_string(views.GetMineNum(buildIndex)));
            break;
        case BuildType::Minecar:
            FreshProgress();
            SetText(txtEff, std::to_string(views.GetMinecarTakeNum()));
            SetText(txtPrice, std::to_string(views.GetMinerCarNum()));
            break;
        case BuildType::Meltingfurnace:
            // A furnace star stands for half the maximum level, against a quarter in
            // FreshProgress.
            if (imgProgress) imgProgress->SetFillAmount(StarProgress(level, maxLevel(), 0.5f));
            SetText(txtEff, engine::Format("{0}s", views.GetMeltEff()));
            break;
        case BuildType::Carriage:
            FreshProgress();
            SetText(txtEff, std::to_string(HorseMgr::Instance().GetHorseCarryNum()));
            SetText(txtPrice, std::to_string(HorseMgr::Instance().GetHorseWaitTime()) + "s");
            break;
        default:
            FreshProgress();
            FreshTxtInfo();
            FreshImg();
            break;
    }
    // Has to come after needMoney is set, as the price text and the affordable look both read it.
    FreshBtn();
    SetText(txtLv, "Level " + std::to_string(level));
}

void UpgradeProxy::FreshProgress() {
    if (imgProgress) imgProgress->SetFillAmount(StarProgress(level, maxLevel(), 0.25f));
}

void UpgradeProxy::FreshTxtInfo() {
    const auto* row = factoryInfo ? factoryInfo->floorLevelDic.Find(level) : nullptr;
    // Find gives a pointer to the stored pointer, so both are tested. A level without a row keeps
    // the texts already shown.
    if (!row || !*row) return;
    SetText(txtEff, engine::Format("{0}s", (*row)->NeedSpeed));
    SetText(txtPrice, Coins((*row)->GetCoin));
}

void UpgradeProxy::ShowWeapon(engine::Image* image, int32_t tier) const {
    if (!image) return;
    const std::string name = engine::Format("order/{0}-{1}", engine::EnumName(buildType), tier);
    // A sprite that cannot be loaded leaves the image with its current picture.
    if (const engine::Sprite* sprite = LocalAssetMgr::Instance().Load_UISprite("UI", name)) image->SetSprite(sprite);
}

// Five levels make a tier: level 7 shows tier 2 as the current weapon and tier 3 as the next.
// Level 20 would come out as tier 5 by that sum, so it drops the + 1 and stays at tier 4. From
// level 15 on the current weapon is tier 4, the last one shown, and the next weapon is hidden.
void UpgradeProxy::FreshImg() {
    if (level <= 0) {
        // A floor still to be built shows what it will make.
        ShowWeapon(imgNextWeapon, 1);
        return;
    }
    if (level == 20) {
        ShowWeapon(imgWeapon, level / 5);
    } else {
        ShowWeapon(imgWeapon, level / 5 + 1);
        ShowWeapon(imgNextWeapon, level / 5 + 2);
    }
    SetShown(imgWeaponChild, false);
    if (imgWeapon) imgWeapon->SetColor(engine::Color::White());
    if (level >= 15) SetShown(imgNextWeapon, false);
}

void UpgradeProxy::FreshBtn() {
    SetShown(btnUpgrade, true);
    SetText(txtUpgradeCoin, level == maxLevel() ? "Max" : Coins(needMoney));
    const int32_t stars = static_cast<int32_t>(starList.size());
    // With 20 levels and 4 stars the step is 5, so level 12 lights 2 stars. The cap below matters
    // when the division leaves a remainder: 10 levels over 4 stars give a step of 2, and level 10
    // would ask for 5 stars. With more stars than levels the step is 0 and none is lit.
    const int32_t step = stars > 0 ? maxLevel() / stars : 0;
    const int32_t lit = step > 0 ? std::min(level / step, stars) : 0;
    // The shafts share one row, so a shaft of fewer stars than the one shown before greys the rest.
    const engine::Color white = ToolMgr::Instance().HexToColor(fillColor);
    const engine::Color grey = ToolMgr::Instance().HexToColor(greyColor);
    for (int32_t i = 0; i < stars; ++i) starList[static_cast<std::size_t>(i)]->SetColor(i < lit ? white : grey);
    FreshAffordable();
}

bool UpgradeProxy::CanBuy() const { return level < maxLevel() && CurrencyMgr::Instance().Coin() >= needMoney; }

// shownBuyable_ starts empty, which equals neither true nor false, so the first call always paints
// the button.
void UpgradeProxy::FreshAffordable() {
    const bool buyable = CanBuy();
    // Coins change often while the panel is open; the sprite is looked up only when the look flips.
    if (shownBuyable_ == buyable) return;
    shownBuyable_ = buyable;
    if (imgUpgrade) imgUpgrade->SetSpritePath(buyable ? buyableSprite_ : std::string(greySprite));
    if (txtUpgradeCoin) txtUpgradeCoin->SetColor(buyable ? buyablePrice_ : ToolMgr::Instance().HexToColor(dimPriceColor));
}

int32_t UpgradeProxy::StarsLit() const {
    const engine::Color white = ToolMgr::Instance().HexToColor(fillColor);
    int32_t lit = 0;
    // Counts by exact colour, so it depends on FreshBtn painting lit stars from the same fillColor
    // constant.
    for (const engine::Image* star : starList) lit += star->color() == white;
    return lit;
}

void UpgradeProxy::InitMsg() {
    if (btnUpgrade) btnUpgrade->AddListener(this, &UpgradeProxy::OnUpgradeClick);
}

// Also called on rows that have no listener at the moment, such as those of buildings that are not
// shown.
void UpgradeProxy::ClearMsg() {
    if (btnUpgrade) btnUpgrade->RemoveListener(this, &UpgradeProxy::OnUpgradeClick);
}

// Both refusals return before a message is sent or a coin is taken.
void UpgradeProxy::OnUpgradeClick() {
    CurrencyMgr& coins = CurrencyMgr::Instance();
    if (coins.Coin() < needMoney) {
        MsgTipWindow::ShowTip("Not Much Money");
        return;
    }
    if (level >= maxLevel()) {
        MsgTipWindow::ShowTip("Level is Max");
        return;
    }
    const bool floor = IsFloorKind(buildType);
    // Noted before the purchase, since afterwards the level is no longer 0 and a new floor would
    // miss AfterFloorBuilt.
    const bool building = floor && level == 0;
    // The building raises and saves its own level inside these calls.
    if (floor) Send::SendMsg(SendType::OnFloorUpgrade, MsgArgs{GetFloorID(buildType)});
    else if (buildType == BuildType::Carriage) HorseMgr::Instance().OnUpgrade();
    else Send::SendMsg(SendType::OnEfficiencyUpgrade, MsgArgs{buildType, buildIndex});
    // The balance is read afresh here, so a change of coins made while the calls above ran is
    // kept.
    coins.SetCoin(coins.Coin() - needMoney);
    // Mirrors the building's own raise, so that Fresh can price and show the new level without
    // another SetData. The FloorUpgradeCheck message carries the raised number and therefore comes
    // after.
    level += 1;
    if (floor) Send::SendMsg(SendType::FloorUpgradeCheck, MsgArgs{buildType, level});
    if (building) AfterFloorBuilt();
    Fresh();
    engine::Analytics::CustomEvent("LevelUp", {{engine::EnumName(buildType), level}});
}

void UpgradeProxy::AfterFloorBuilt() const {
    // Its buy sign goes, the purchase is reported and the tutorial moves on, as at the sign.
    FactoryViewMgr& views = FactoryViewMgr::Instance();
    // The view or the sign may be absent; then nothing is hidden and the steps below still run.
    if (FactoryView* view = views.currentFactoryView)
        if (auto* sign = view->floorUnlockDic.Find(GetFloorID(buildType))) (*sign)->itemGO->SetActive(false);
    engine::Analytics::CustomEvent("Build", {});
    if (views.isOnTeach() && views.GetGetCurrentFloorCount() <= 1) FloorUnlockProxy::showAddFinger();
}

void UpgradeProxy::Show(BuildType kind) {
    // A row with no building bound is hidden whatever the kind.
    if (itemGO) itemGO->SetActive(refBuild && refBuild->buildType == kind);
}
