#pragma once
#include <string>

#include "app/Options.h"

// Brings the game up in this process: store, assets, seed, the Launch object, and the first frame.
class Game {
public:
    // Returns false (with `error`) when the save folder cannot be opened or the game refused to start.
    static bool Boot(const Options& options, std::string& error);
    static void Step(float dt);
    // Commits the preference store; call before leaving the process.
    static void Shutdown();
};
