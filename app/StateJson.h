#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class GameObject;
}

// The whole game state as one JSON object (the headless `state` command).
nlohmann::json BuildStateJson();
// The preference store: key -> value, numbers as numbers and strings as strings.
nlohmann::json BuildPrefsJson();
// One scene object (the headless `inspect` command).
nlohmann::json InspectJson(const engine::GameObject& object);
