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
#include "ui/BattleWindow.h"
#include "ui/UpgradeWindow.h"

namespace {
nlohmann::json Vec(engine::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

// Shafts and miners, the minecar line, the furnace and the carriage.
void AddChainState(nlohmann::json& s, const FactoryView* view) {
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
// The sprite an image shows, or null while it is hidden or shows none.
nlohmann::json SpriteName(const engine::Image* image) {
    if (!image || !image->gameObject()->activeInHierarchy() || !image->sprite()) return nullptr;
    return image->sprite()->name;
}

std::string TextOf(const engine::Text* text) { return text ? text->text() : std::string(); }

// The rows the upgrade panel shows, while it is open.
void AddUpgradeState(nlohmann::json& s) {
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

nlohmann::json BuildStateJson() {
    nlohmann::json s;
    s["time"] = engine::Time::time();
    s["frame"] = engine::Time::frameCount();
    s["gameState"] = engine::EnumName(GameStateMgr::Instance().curState);
    s["coin"] = CurrencyMgr::Instance().Coin();
    s["gold"] = CurrencyMgr::Instance().Gold();
    nlohmann::json pools = nlohmann::json::object();
    for (const auto& [name, idle] : InstantiateMgr::Instance().ObjectPoolDic) pools[name] = idle.size();
    s["pools"] = pools;
    s["windows"] = WindowMgr::Exists() ? WindowMgr::Instance().openList : std::vector<std::string>{};
    // Reading the state must not create the main screen.
    if (BattleWindow* battle = BattleWindow::Created()) {
        s["level"] = battle->Level();
        s["exp"] = battle->exp();
        s["isUP"] = battle->isUP;
    }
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
    nlohmann::json p = nlohmann::json::object();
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
    if (const auto* t = o.GetComponent<engine::Text>()) j["text"] = t->text();
    else if (const auto* t3 = o.GetComponent<engine::Text3D>()) j["text"] = t3->text();
    if (const auto* img = o.GetComponent<engine::Image>()) {
        j["fillAmount"] = img->fillAmount();
        j["sprite"] = img->spritePath();
    }
    if (const auto* a = o.GetComponent<engine::Animator>()) {
        nlohmann::json bools = nlohmann::json::object();
        for (const auto& [name, value] : a->bools()) bools[name] = value;
        j["animator"] = {{"state", a->currentState()}, {"played", a->statesPlayed()}, {"triggers", a->triggers()},
                         {"bools", bools}};
    }
    if (const auto* p = o.GetComponent<engine::ParticleEffect>()) j["particlePlaying"] = p->IsPlaying();
    return j;
}
