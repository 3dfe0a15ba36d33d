#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/Singleton.h"

namespace engine {
class GameObject;
class Transform;
struct Template;
}  // namespace engine

// The framework's general pool with a template cache. Objects are keyed by their name (template
// name + "(Clone)"); each template is loaded once. The factory view makes its floors with it.
class ObjectPool : public Singleton<ObjectPool> {
public:
    // Makes the root "Pool" for idle objects.
    void Init();
    engine::Transform* PoolTrans() const { return poolTrans; }
    engine::Transform* GetTrans() const { return poolTrans; }

    // An idle object of template `name` (moved under `parent`, keeping its world place), else a new
    // one from the cached or freshly loaded template "Prefab/<path>/<name>" ("Prefab/<name>" without
    // a path); named name + "(Clone)", placed at local zero when `isResetPos`, active. nullptr when
    // the template cannot be loaded.
    engine::GameObject* GetGO(std::string_view path, std::string_view name, engine::Transform* parent, bool isResetPos);
    engine::GameObject* Get(std::string_view name, engine::Transform* parent, bool isResetPos) {
        return GetGO({}, name, parent, isResetPos);
    }
    engine::GameObject* Get(std::string_view name, bool isResetPos) { return GetGO({}, name, poolTrans, isResetPos); }
    engine::GameObject* Get(std::string_view path, std::string_view name, engine::Transform* parent, bool isResetPos) {
        return GetGO(path, name, parent, isResetPos);
    }
    engine::GameObject* Get(std::string_view path, std::string_view name, bool isResetPos) {
        return GetGO(path, name, poolTrans, isResetPos);
    }
    // Keeps the object idle under its name; under poolTrans when `isResetParent`; inactive.
    engine::GameObject* Recycle(engine::GameObject* object, bool isResetParent);
    void Clear();

    std::unordered_map<std::string, std::vector<engine::GameObject*>> poolDic;
    std::unordered_map<std::string, const engine::Template*> GODic;
    std::unordered_map<std::string, std::vector<engine::GameObject*>> allPoolDic;  // never filled
    engine::Transform* poolTrans = nullptr;

private:
    friend class Singleton<ObjectPool>;
    ObjectPool() = default;
};
