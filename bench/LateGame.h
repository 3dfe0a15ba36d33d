#pragma once
// The late-game save the game benchmarks start from: every floor, shaft and building at its top
// level, past the tutorial, with coins to spare for anything the game may buy.
#include <filesystem>
#include <unistd.h>
#include <iostream>
#include <string>

#include "app/Game.h"
#include "app/Options.h"
#include "engine/Log.h"
#include "engine/store/PreferenceStore.h"

namespace bench {

inline void WriteLateGameSave(engine::PreferenceStore& store) {
    for (const char* kind : {"Sword", "Axe", "Shield", "Dagger", "Ring"}) store.SetInt(std::string("Floor_") + kind, 20);
    for (int shaft = 0; shaft < 3; ++shaft) store.SetInt("Mine_" + std::to_string(shaft), 20);
    store.SetInt("Minecar", 20);
    store.SetInt("MeltingLevel", 20);
    store.SetInt("Carriage", 20);
    store.SetInt("IsOnTeach", 0);
    store.SetInt("Level", 30);
    store.SetString("Coin", "987654321");
    store.Commit();
}

// Boots the game once per program on a late-game save in a file store named after the program,
// then runs it for `warmupSeconds` of game time so the cycle and its pools are in full swing.
inline bool BootLateGameOnFile(const std::string& program, int warmupSeconds) {
    static bool booted = false, ok = false;
    if (booted) return ok;
    booted = true;
    engine::Log::SetEcho(false);
    // Named after the process too, so that programs running side by side keep apart; removed at exit.
    static const struct SaveDir {
        std::filesystem::path path;
        ~SaveDir() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } saveDir{std::filesystem::temp_directory_path() / ("forgeworks-" + program + "-" + std::to_string(getpid()))};
    const std::filesystem::path& dir = saveDir.path;
    std::filesystem::remove_all(dir);
    if (auto store = engine::PreferenceStore::OpenFile(dir)) WriteLateGameSave(*store);
    Options options;
    options.saveDir = dir;
    options.assetsDir = FORGEWORKS_SOURCE_ASSETS;
    std::string error;
    ok = Game::Boot(options, error);
    if (!ok) {
        std::cerr << program << ": the game did not start: " << error << '\n';
        return false;
    }
    for (int i = 0; i < warmupSeconds * 60; ++i) Game::Step(1.0f / 60.0f);
    return true;
}

}  // namespace bench
