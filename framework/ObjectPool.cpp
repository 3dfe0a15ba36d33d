/*
 * Hands out objects by template name, reusing idle ones before instantiating new ones. GetGO takes
 * from the lists that Recycle fills, and the two meet only on the object's name, so an object
 * renamed while in use is filed where its template's lookup misses it. Init sets poolTrans, which
 * is null until then.
 */
#include "framework/ObjectPool.h"

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "framework/LocalAssetMgr.h"

void ObjectPool::Init() { poolTrans = engine::Scene::Current().CreateObject("Pool")->transform(); }

engine::GameObject* ObjectPool::GetGO(std::string_view path, std::string_view name, engine::Transform* parent,
                                      bool isResetPos) {
    const std::string key = std::string(name) + "(Clone)";
    engine::GameObject* o = nullptr;
    auto idle = poolDic.find(key);
    if (idle != poolDic.end() && !idle->second.empty()) {
        // The object that has been idle longest goes out first.
        o = idle->second.front();
        idle->second.erase(idle->second.begin());
        o->transform()->SetParent(parent, true);
    } else {
        auto cached = GODic.find(std::string(name));
        const engine::Template* tmpl = cached != GODic.end() ? cached->second : nullptr;
        if (!tmpl) {
            const std::string full = path.empty() ? std::string(name) : std::string(path) + "/" + std::string(name);
            tmpl = LocalAssetMgr::Instance().Load_Prefab(full);
            if (!tmpl) return nullptr;
            // Cached by name alone: once "Floor" is loaded, a later call with another path gets
            // this same template.
            GODic[std::string(name)] = tmpl;
        }
        o = engine::Instantiate(*tmpl, parent);
        if (!o) return nullptr;
    }
    o->SetName(key);
    if (isResetPos) {
        o->transform()->SetLocalPosition({0, 0, 0});
        o->transform()->SetLocalEulerAngles({0, 0, 0});
    }
    o->SetActive(true);
    return o;
}

engine::GameObject* ObjectPool::Recycle(engine::GameObject* object, bool isResetParent) {
    if (!object) return nullptr;
    poolDic[object->name()].push_back(object);
    if (isResetParent) object->transform()->SetParent(poolTrans);
    object->SetActive(false);
    return object;
}

// Only the maps are emptied; the objects themselves are not destroyed and poolTrans is kept.
void ObjectPool::Clear() {
    allPoolDic.clear();
    poolDic.clear();
    GODic.clear();
}
