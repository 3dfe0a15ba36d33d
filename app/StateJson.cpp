#include "app/StateJson.h"

#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/store/PreferenceStore.h"
#include "framework/GameStateMgr.h"
#include "framework/InstantiateMgr.h"
#include "framework/TimeMgr.h"
#include "framework/WindowMgr.h"
#include "model/CurrencyMgr.h"
#include "scene/FactoryView.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorView.h"
#include "ui/BattleWindow.h"

namespace {
nlohmann::json Vec(engine::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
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
    return j;
}
