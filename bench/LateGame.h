#pragma once
// The late-game save the game benchmarks start from: every floor, shaft and building at its top
// level, past the tutorial, with coins to spare for anything the game may buy.
#include <string>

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

}  // namespace bench
