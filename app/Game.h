#pragma once
#include <memory>
#include <string>

#include "app/Options.h"

namespace engine {
class PreferenceStore;
}

// Brings the game up in this process: store, assets, seed, the Launch object, and the first frame.
class Game {
public:
    // Returns false (with `error`) when the save folder cannot be opened or the game refused to start.
    static bool Boot(const Options& options, std::string& error);
    // The same start on a store the caller opened (the benchmarks use an in-memory one); the save
    // folder of `options` is not touched and analytics stay in memory.
    static bool Boot(const Options& options, std::unique_ptr<engine::PreferenceStore> store, std::string& error);
    static void Step(float dt);
    // Commits and closes the preference store, then ends the world (engine::EndWorld); call before
    // leaving main. Returns the exit status it asks for: 0, or kUnsavedStatus when writes could not
    // be saved (the log says how many).
    static int Shutdown();
    static constexpr int kUnsavedStatus = 3;
};
