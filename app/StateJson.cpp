/*
 * Turns the running game, the preference store or one scene object into JSON. BuildStateJson
 * collects the snapshot in one object: AddChainState and AddUpgradeState write their keys straight
 * into it, while OrdersState, BoardState and OffersState return a value that it stores. Enum
 * values are written by name. Windows and managers that may not exist yet are asked for first, and
 * their keys are left out when they are absent.
 */
#include "app/StateJson.h"

#include "engine/Camera.h"
#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/WindowMgr.h"
#include "game/GameStateMgr.h"
#include "game/TimeMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/CameraMgr.h"
#include "scene/FactoryView.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorView.h"
#include "scene/HorseMgr.h"
#include "scene/MeltingInfo.h"
#include "scene/MineInfo.h"
#include "scene/TracmcarInfo.h"
#include "data/RefOrder.h"
#include "engine/physics/Rigidbody.h"
#include "ui/AddOrderProxy.h"
#include "ui/BattleWindow.h"
#include "ui/OrderWindow.h"

#include "ui/UpgradeWindow.h"

namespace {
nlohmann::json Vec(engine::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// Shafts and miners, the minecar line, the furnace and the carriage.
void AddChainState(nlohmann::json& s, const FactoryView* view) {
    // Without a view, "mines" is still written as an empty array. The carts appear only inside
    // "minecar", so without a line they are not reported at all.
    nlohmann::json mines = nlohmann::json::array();
    nlohmann::json carts = nlohmann::json::array();
    if (view) {
        for (const auto& [index, shaft] : view->mineInfoDic)
            mines.push_back({{"index", index},
                             {"level", shaft->level()},
                             {"minerState", engine::EnumName(shaft->tunnel->minerState)},
                             {"getNum", shaft->tunnel->getNum}});
        if (const TracmcarInfo* line = view->tracmcarInfo.get()) {
            for (const auto& [index, cart] : line->minecarDic)
                carts.push_back({{"minecarState", engine::EnumName(cart->minecarState)},
                                 {"maxNum", cart->maxNum},
                                 {"getNum", cart->getNum},
                                 {"curNum", cart->curNum}});
            s["minecar"] = {{"level", line->level()}, {"carts", carts}};
        }
        // The level comes from the furnace itself; num falls back to 0 while it has no meltInfo.
        if (const MeltingInfo* furnace = view->meltingInfo.get())
            s["furnace"] = {{"level", furnace->level()}, {"num", furnace->meltInfo ? furnace->meltInfo->Num() : 0}};
    }
    s["mines"] = mines;
    // Reading the state must not create the carriage.
    if (HorseMgr::Exists()) {
        const HorseMgr& horse = HorseMgr::Instance();
        s["carriage"] = {{"level", horse.level()},
                         {"cur_Num", horse.cur_Num},
                         {"maxNum", horse.maxNum},
                         {"curCoin", horse.curCoin()},
                         {"isFull", horse.isFull},
                         {"percent", HorseMgr::Percent(horse.cur_Num, horse.maxNum)}};
    }
}
// Type and level are joined without a separator: type X at level 3 gives "X3".
std::string WeaponName(const WeaponInfo& w) { return std::string(engine::EnumName(w.floorType)) + std::to_string(w.level); }

// The order slots, as the main screen holds them.
nlohmann::json OrdersState(const BattleWindow& battle) {
    nlohmann::json orders = nlohmann::json::array();
    for (const auto& [index, slot] : battle.orderDic) {
        // orderID and orderLevel need both the InUse state and a refOrder, and are null otherwise.
        // The remaining fields are written in every state.
        const bool inUse = slot->addOrderState == AddOrderState::InUse;
        // The explicit json in the conditional expressions gives both branches a common type, so
        // that nullptr can become a JSON null.
        orders.push_back({{"index", index},
                          {"addOrderState", engine::EnumName(slot->addOrderState)},
                          {"orderID", inUse && slot->refOrder ? nlohmann::json(slot->refOrder->orderID) : nullptr},
                          {"needType", engine::EnumName(slot->needType)},
                          {"orderLevel", inUse && slot->refOrder ? nlohmann::json(slot->refOrder->level) : nullptr},
                          {"getNum", slot->getNum()},
                          {"needNum", slot->needNum},
                          {"WeaponNum", slot->WeaponNum}});
    }
    return orders;
}

// The merge board: the grid (column by column, row 0 the top) and the free weapons in drop order,
// each with the path and screen point a drag starts from.
nlohmann::json BoardState(const BattleWindow& battle) {
    nlohmann::json grid = nlohmann::json::array();
    for (const auto& column : battle.posInfoDic) {
        nlohmann::json cells = nlohmann::json::array();
        // An empty cell is kept as null; leaving it out would shift the cells below it to wrong
        // row numbers.
        for (const WeaponInfo* cell : column) cells.push_back(cell ? nlohmann::json(WeaponName(*cell)) : nullptr);
        grid.push_back(cells);
    }
    nlohmann::json weapons = nlohmann::json::array();
    // Each weapon in the list must have its trans set, as its parent, name and body are read
    // through it.
    for (const WeaponInfo* w : battle.weaponList) {
        nlohmann::json entry{{"weapon", WeaponName(*w)}, {"column", battle.ColumnOf(w)}};
        engine::Transform* item = w->trans;
        engine::Transform* parent = item->parent();
        // Only an item lying directly under battle.weapon gets a path and a screen point; other
        // entries go without these keys.
        if (parent && parent == battle.weapon) {
            // Items of a kind share one name: the path picks this one by its place among them.
            int k = 0;
            // Only siblings before the item with the same name are counted. Among children named
            // A, B, A, the last one gets k = 1, whatever stands between them.
            for (const engine::Transform* sibling : parent->children()) {
                if (sibling == item) break;
                if (sibling->gameObject()->name() == item->gameObject()->name()) ++k;
            }
            // The picture is the child named after the weapon's level. The path ends in that name
            // even if the child is not found, but then "screen" is left out.
            engine::Transform* image = item->Find(std::to_string(w->level));
            // From the window down, the way scripts name it.
            std::string path = item->gameObject()->name() + "[" + std::to_string(k) + "]/" + std::to_string(w->level);
            // Names are put in front while climbing, and the stop comes after the window's own
            // name is added. For an item imgSword[1] of level 0 in Weapon, under a window Win, the
            // result is "Win/Weapon/imgSword[1]/0". It need not start at a root, because
            // FindScenePath looks for the first segment anywhere in the scene.
            for (const engine::Transform* t = parent; t; t = t->parent()) {
                path = t->gameObject()->name() + "/" + path;
                if (t == battle.transform()) break;
            }
            entry["path"] = path;
            if (image) {
                const engine::Vec2 at = engine::EventSystem::ScreenPointOf(*image->gameObject());
                entry["screen"] = {at.x, at.y};
            }
        }
        // An item without a Rigidbody counts as not resting; one with a body rests below speed 1.
        const auto* body = item->gameObject()->GetComponent<engine::Rigidbody>();
        entry["resting"] = body && body->speed() < 1;
        weapons.push_back(entry);
    }
    // getType is written only while getWeapon is set, so a reader can take null in "held" as
    // nothing held.
    return {{"grid", grid},
            {"weaponList", weapons},
            {"held", battle.getWeapon ? nlohmann::json(battle.getType) : nullptr},
            {"isOnBattle", battle.isOnBattle}};
}

// The offers of the open offers window.
nlohmann::json OffersState(const OrderWindow& window) {
    nlohmann::json offers = nlohmann::json::array();
    for (const auto& [index, offer] : window.orderDic) {
        // Offers without an order or with a missing or hidden item are skipped. The index written
        // is the key in orderDic, so the numbers can have gaps.
        if (!offer->refOrder || !offer->itemGO || !offer->itemGO->activeSelf()) continue;
        offers.push_back({{"index", index},
                          {"orderID", offer->refOrder->orderID},
                          {"needType", engine::EnumName(offer->refOrder->needType)},
                          {"level", offer->refOrder->level},
                          {"needNum", offer->needNum},
                          {"getEXP", offer->getEXP},
                          {"getCoin", offer->getCoin},
                          {"buyer", offer->buyer}});
    }
    return offers;
}


// The sprite an image shows, or null while it is hidden or shows none.
nlohmann::json SpriteName(const engine::Image* image) {
    // activeInHierarchy also covers an image that is itself switched on but sits under a hidden
    // parent.
    if (!image || !image->gameObject()->activeInHierarchy() || !image->sprite()) return nullptr;
    return image->sprite()->name;
}

std::string TextOf(const engine::Text* text) { return text ? text->text() : std::string(); }

// The rows the upgrade panel shows, while it is open.
void AddUpgradeState(nlohmann::json& s) {
    // A closed or not yet created panel leaves "upgrade" out altogether, whereas an open panel
    // without rows gives an empty array.
    const UpgradeWindow* panel = UpgradeWindow::Created();
    if (!panel || !panel->hasOpen) return;
    nlohmann::json rows = nlohmann::json::array();
    for (const UpgradeProxy* row : panel->ShownRows())
        rows.push_back({{"index", row->index},
                        {"buildType", engine::EnumName(row->buildType)},
                        {"buildIndex", row->buildIndex},
                        {"level", row->level},
                        {"needMoney", row->needMoney},
                        {"title", TextOf(row->txtTittle)},
                        {"txtUpgradeCoin", TextOf(row->txtUpgradeCoin)},
                        {"txtEff", TextOf(row->txtEff)},
                        {"txtPrice", TextOf(row->txtPrice)},
                        {"starsLit", row->StarsLit()},
                        {"fillAmount", row->imgProgress ? row->imgProgress->fillAmount() : 0.0f},
                        {"imgWeapon", SpriteName(row->imgWeapon)},
                        {"imgNextWeapon", SpriteName(row->imgNextWeapon)}});
    s["upgrade"] = rows;
}
}  // namespace

// Some keys are there in every snapshot, if only as an empty list: windows, floors, mines. Others
// depend on what exists or is open: level, exp, isUP, orders and board on the main screen, then
// offers, minecar, furnace, carriage, camera and upgrade. A reader must test for these before
// using them.
nlohmann::json BuildStateJson() {
    nlohmann::json s;
    s["time"] = engine::Time::time();
    s["frame"] = engine::Time::frameCount();
    s["gameState"] = engine::EnumName(GameStateMgr::Instance().curState);
    s["coin"] = CurrencyMgr::Instance().Coin();
    s["gold"] = CurrencyMgr::Instance().Gold();
    // Starting from an object makes an empty pool table come out as {}; a default json would be
    // null.
    nlohmann::json pools = nlohmann::json::object();
    for (const auto& [name, idle] : InstantiateMgr::Instance().ObjectPoolDic) pools[name] = idle.size();
    s["pools"] = pools;
    // Both branches must have one type, hence the spelled-out empty vector while there is no
    // WindowMgr.
    s["windows"] = WindowMgr::Exists() ? WindowMgr::Instance().openList : std::vector<std::string>{};
    // Reading the state must not create the main screen.
    if (BattleWindow* battle = BattleWindow::Created()) {
        s["level"] = battle->Level();
        s["exp"] = battle->exp();
        s["isUP"] = battle->isUP;
        s["orders"] = OrdersState(*battle);
        s["board"] = BoardState(*battle);
    }
    // The pointer is tested before hasOpen, since the offers window may not have been created.
    if (const OrderWindow* offers = OrderWindow::Created(); offers && offers->hasOpen) s["offers"] = OffersState(*offers);
    s["comTime"] = TimeMgr::Instance().comTime();
    s["idleTime"] = TimeMgr::Instance().idleTime();
    FactoryViewMgr& views = FactoryViewMgr::Instance();
    s["isOnTeach"] = views.isOnTeach();
    nlohmann::json floors = nlohmann::json::array();
    if (FactoryView* view = views.currentFactoryView)
        for (const auto& [id, floor] : view->floorViewDic)
            floors.push_back({{"floorType", engine::EnumName(floor->floorType())},
                              {"level", floor->level},
                              {"getnum", floor->getnum()},
                              {"curCoin", floor->curCoin()},
                              {"gainList", floor->gainList}});
    s["floors"] = floors;
    // Without a current view the sign is reported as -1 and floors stays empty; AddChainState
    // accepts the null view too.
    s["unlockSign"] = views.currentFactoryView ? views.currentFactoryView->ShownUnlockSign() : -1;
    AddChainState(s, views.currentFactoryView);
    // Reading the state must not create the camera controller.
    if (CameraMgr::Exists() && CameraMgr::Instance().cam) {
        const engine::Camera& cam = *CameraMgr::Instance().cam;
        const engine::Vec3 at = cam.transform()->position();
        s["camera"] = {{"x", at.x}, {"z", at.z}, {"orthographicSize", cam.orthographicSize()}};
    }
    AddUpgradeState(s);
    return s;
}

nlohmann::json BuildPrefsJson() {
    // As an object from the start, an empty store gives {} and not null.
    nlohmann::json p = nlohmann::json::object();
    // The visitor is generic, so each value keeps its stored type in the JSON. The key is captured
    // as k = key because C++17 lambdas cannot capture a structured binding directly.
    for (const auto& [key, value] : engine::PreferenceStore::Current().Entries())
        std::visit([&, k = key](const auto& v) { p[k] = v; }, value);
    return p;
}

nlohmann::json InspectJson(const engine::GameObject& o) {
    nlohmann::json j;
    j["name"] = o.name();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["position"] = Vec(o.transform()->position());
    j["localPosition"] = Vec(o.transform()->localPosition());
    // From here on a key appears only if the object has the component. Text is asked first, so on
    // an object with both kinds it supplies "text".
    if (const auto* t = o.GetComponent<engine::Text>()) j["text"] = t->text();
    else if (const auto* t3 = o.GetComponent<engine::Text3D>()) j["text"] = t3->text();
    // Unlike SpriteName, this reports the sprite's path and does so even while the image is
    // hidden.
    if (const auto* img = o.GetComponent<engine::Image>()) {
        j["fillAmount"] = img->fillAmount();
        j["sprite"] = img->spritePath();
    }
    if (const auto* a = o.GetComponent<engine::Animator>()) {
        // An animator without bools still gives {} here.
        nlohmann::json bools = nlohmann::json::object();
        for (const auto& [name, value] : a->bools()) bools[name] = value;
        j["animator"] = {{"state", a->currentState()}, {"played", a->statesPlayed()}, {"triggers", a->triggers()},
                         {"bools", bools}};
    }
    if (const auto* p = o.GetComponent<engine::ParticleEffect>()) j["particlePlaying"] = p->IsPlaying();
    return j;
}
