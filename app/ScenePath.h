#pragma once
#include <string>
#include <string_view>

namespace engine {
class GameObject;
}

// The PATH of the headless commands. Its first segment names an object anywhere in the scene, in
// the order of Scene::FindByName (active objects first, depth-first from the roots, then inactive
// ones); each further segment names a child of the one before. A segment may end in [k] to take
// the k-th object of that name, from 0 ("Weapon/imgSword[1]/0"): board items of a kind share one
// name. Returns nullptr and sets `error` to one line when the path is malformed or leads nowhere.
engine::GameObject* FindScenePath(std::string_view path, std::string& error);
