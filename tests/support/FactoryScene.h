#pragma once
// A factory scene built from the shipped tables and templates the way start-up builds it, stepped
// headless with the view driven first in every frame, as the main loop drives it.
#include <string>
#include <utility>
#include <vector>

#include "data/RefDataMgr.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/store/PreferenceStore.h"
#include "framework/InstantiateMgr.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/FactoryView.h"
#include "scene/FactoryViewMgr.h"
#include "scene/FloorView.h"
#include "scene/MoveProxy.h"
#include "support/Scenario.h"

namespace test {

// Steps the factory view once per frame before every other behaviour.
class ViewDriver : public engine::Behaviour {
public:
    void Update() override { FactoryViewMgr::Instance().Update(); }
};

class FactoryScene {
public:
    using Prefs = std::vector<std::pair<std::string, engine::PrefValue>>;

    // A clean process with `saved` in the store.
    static void Reset(const Prefs& saved = {}) {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
        for (const auto& [key, value] : saved) {
            auto& store = engine::PreferenceStore::Current();
            if (auto* i = std::get_if<int32_t>(&value)) store.SetInt(key, *i);
            else if (auto* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
            else store.SetString(key, std::get<std::string>(value));
        }
    }
    // The start-up order up to the factory view.
    static FactoryView* Start() {
        engine::Scene::Current().CreateObject("ViewDriver")->AddComponent<ViewDriver>();
        RefDataMgr::Instance().InitBasic();
        InstantiateMgr::Instance().InitMsg();
        CurrencyMgr::Instance().Init();
        FactoryMgr::Instance().Init();
        FactoryViewMgr::Instance().Init();
        return FactoryViewMgr::Instance().currentFactoryView;
    }
    // Ends the process keeping what it saved, and starts again on it.
    static FactoryView* Restart() {
        Prefs saved = engine::PreferenceStore::Current().Entries();
        Reset(saved);
        return Start();
    }
    static engine::GameObject* Find(const std::string& path) { return engine::Scene::Current().FindPath(path); }
};

}  // namespace test
