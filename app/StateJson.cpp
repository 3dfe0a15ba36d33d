#include "app/StateJson.h"

#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/store/PreferenceStore.h"
#include "framework/GameStateMgr.h"
#include "framework/InstantiateMgr.h"
#include "model/CurrencyMgr.h"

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
