#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/OrderedMap.h"
#include "framework/Send.h"
#include "framework/Singleton.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The game's pool of short-lived scene objects (ingots, ore, weapons, coins, effects, labels):
// one list of idle objects per template name, refilled two at a time, taken back by the name the
// object carries (template name + "(Clone)"). Nothing is ever destroyed here.
class InstantiateMgr : public Singleton<InstantiateMgr> {
public:
    // Refill batch size.
    static constexpr int32_t Num = 2;
    static constexpr std::string_view CLONE_SUFFIX = "(Clone)";

    void Init() { InitMsg(); }
    // Registers OnGameStart.
    void InitMsg();
    void ClearMsg();
    void Clear() { ClearMsg(); }
    // Forgets every idle list and makes a new "ObjectPool" root for idle objects.
    void OnGameStart(const MsgArgs& args);

    // A new object from the template "Prefab/<path>/<name>", at `position` with no rotation and no
    // parent; nullptr (logged by the asset loader) when the template is missing.
    engine::GameObject* GetObject(std::string_view path, std::string_view name, engine::Vec3 position = {});
    // Appends Num new idle objects to the list of `name`, under poolTF, inactive.
    void FillObjectPool(std::string_view path, std::string_view name);
    void FillObjectPool(std::string_view name) { FillObjectPool(name, name); }
    // The oldest idle object of that template, as it lay in the pool (inactive, old parent and
    // place); a list never hands out its last object. nullptr when the template is missing.
    engine::GameObject* GetFromObjectPool(std::string_view path, std::string_view name);
    // Takes an object back into the list its name points to: to the scene root, inactive. An
    // object whose list does not exist is left as it is; one already idle is reported and kept once.
    void RecoveryObject(engine::GameObject* object);
    void InitObjectPool() {}

    // The pool key of an object name: the name without its last 7 characters.
    static std::string KeyOf(std::string_view objectName);
    // Idle objects of a template (0 when it has no list).
    std::size_t IdleCount(std::string_view name) const;

    engine::Transform* poolTF = nullptr;
    engine::OrderedMap<std::string, std::vector<engine::GameObject*>> ObjectPoolDic;

private:
    friend class Singleton<InstantiateMgr>;
    InstantiateMgr() = default;
};
