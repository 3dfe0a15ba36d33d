#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Resources.h"

namespace engine {

class GameObject;
class Transform;

// Builds components named in templates: {"type": "BoxCollider", ...settings}. The engine registers
// its own; game code may register more.
class ComponentRegistry {
public:
    using Factory = std::function<void(GameObject& object, const nlohmann::json& settings)>;
    static void Register(std::string type, Factory factory);
    static bool Has(std::string_view type);
    static const Factory* Find(std::string_view type);
};

// Builds a copy of a template under `parent` (nullptr: a scene root). The root is named after the
// template followed by "(Clone)". A node is
//   {"name", "tag", "layer" (number or name), "active", "pos", "rot", "scale",
//    "components": [...], "children": [...]}
// or a reference {"template": "Prefab/…", "name", "pos", "rot", "scale", "active"} that builds
// that template in place (keeping its own name unless overridden, without "(Clone)").
GameObject* Instantiate(const Template& tmpl, Transform* parent = nullptr);
// Loads the template by path; nullptr (and an error in the log) when it does not exist.
GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);

// Helpers for component factories.
Vec3 JsonVec3(const nlohmann::json& j, Vec3 fallback = {});
Vec2 JsonVec2(const nlohmann::json& j, Vec2 fallback = {});
Color JsonColor(const nlohmann::json& j, Color fallback = Color::White());

}  // namespace engine
