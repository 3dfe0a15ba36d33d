#include "app/Game.h"

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/World.h"
#include "engine/analytics/Analytics.h"
#include "engine/store/PreferenceStore.h"
#include "game/GameComponents.h"
#include "game/Launch.h"

bool Game::Boot(const Options& options, std::string& error) {
    // A damaged save moved aside is logged by the store; a refusal is left to us to print, once.
    std::string message;
    auto store = engine::PreferenceStore::OpenFile(options.saveDir, &message);
    if (!store) {
        error = message;  // names the file and why
        return false;
    }
    engine::Analytics::SetOutputFile(options.saveDir / "analytics.jsonl");
    return Boot(options, std::move(store), error);
}

bool Game::Boot(const Options& options, std::unique_ptr<engine::PreferenceStore> store, std::string& error) {
    engine::PreferenceStore::Use(std::move(store));
    // Headless runs go through game time fast: a commit per game second, not per frame.
    if (options.headless) engine::PreferenceStore::Current().SetCommitInterval(1.0f);
    engine::Resources::SetRoot(options.assetsDir);
    engine::Random::Seed(options.seed);
    engine::Input::SetScreenSize({static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)});

    RegisterGameComponents();
    // The scene's fixed furniture (camera, ground) comes first, as in a loaded scene.
    if (engine::Resources::LoadTemplate("Scene/Main")) engine::Instantiate("Scene/Main");
    engine::GameObject* launch = engine::Scene::Current().CreateObject("Launch");
    launch->AddComponent<Launch>();
    // The first frame starts Launch, which loads the tables and builds the game.
    Step(1.0f / static_cast<float>(options.fps));
    if (Launch::Instance().startFailed()) {
        error = Launch::Instance().startError();
        return false;
    }
    return true;
}

void Game::Step(float dt) { engine::Engine::Step(dt); }

int Game::Shutdown() {
    // The save first, while every value is still what the game left; then what the world holds.
    const std::size_t unsaved = engine::PreferenceStore::ResetCurrent();
    engine::EndWorld();
    return unsaved == 0 ? 0 : kUnsavedStatus;
}
