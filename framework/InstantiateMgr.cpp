/*
 * Hands out scene objects from idle lists kept per template name and takes them back by the name
 * they carry. GetFromObjectPool tops up a short list through FillObjectPool, which builds its
 * objects with GetObject; RecoveryObject works out the list from the object's name and appends to
 * it. OnGameStart sets poolTF, the parent FillObjectPool gives new idle objects, so it belongs
 * before the first fill.
 */
#include "framework/InstantiateMgr.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "framework/LocalAssetMgr.h"

void InstantiateMgr::InitMsg() { Send::RegisterMsg(SendType::OnGameStart, {this, &InstantiateMgr::OnGameStart}); }

void InstantiateMgr::ClearMsg() { Send::UnregisterMsg(SendType::OnGameStart, {this, &InstantiateMgr::OnGameStart}); }

void InstantiateMgr::OnGameStart(const MsgArgs&) {
    // Idle objects of the old lists stay in the scene, inactive, and are never handed out again.
    ObjectPoolDic.Clear();
    poolTF = engine::Scene::Current().CreateObject("ObjectPool")->transform();
}

engine::GameObject* InstantiateMgr::GetObject(std::string_view path, std::string_view name, engine::Vec3 position) {
    // Path "Item" and name "Coin" give "Item/Coin", which Load_Prefab puts under "Prefab/".
    std::string full(path);
    full += '/';
    full += name;
    const engine::Template* tmpl = LocalAssetMgr::Instance().Load_Prefab(full);
    if (!tmpl) return nullptr;
    engine::GameObject* o = engine::Instantiate(*tmpl, nullptr);
    if (!o) return nullptr;
    o->transform()->SetLocalPosition(position);
    o->transform()->SetLocalEulerAngles({0, 0, 0});
    return o;
}

void InstantiateMgr::FillObjectPool(std::string_view path, std::string_view name) {
    // The key is the name alone, so templates of the same name under different paths share one
    // list.
    auto& list = ObjectPoolDic[std::string(name)];
    for (int32_t i = 0; i < Num; ++i) {
        engine::GameObject* o = GetObject(path, name);
        if (!o) return;
        list.push_back(o);
        o->transform()->SetParent(poolTF);
        o->SetActive(false);
    }
}

engine::GameObject* InstantiateMgr::GetFromObjectPool(std::string_view path, std::string_view name) {
    const std::string key(name);
    auto* list = ObjectPoolDic.Find(key);
    // Refills while one object is still idle: a list of one grows to three and hands out its
    // front, leaving two. The list is looked up again afterwards because the fill may have just
    // created it.
    if (!list || list->size() <= 1) {
        FillObjectPool(path, name);
        list = ObjectPoolDic.Find(key);
    }
    if (!list || list->empty()) return nullptr;
    engine::GameObject* o = list->front();
    list->erase(list->begin());
    return o;
}

void InstantiateMgr::RecoveryObject(engine::GameObject* object) {
    if (!object) return;
    // Uses the object's present name, so an object renamed while in use no longer finds the list
    // it came from.
    auto* list = ObjectPoolDic.Find(KeyOf(object->name()));
    if (!list) return;
    // The lists are short; searching the object's own list keeps a return free of allocations.
    if (std::find(list->begin(), list->end(), object) != list->end()) {
        // Taking it twice would hand the same object to two users later.
        engine::Log::Warning("RecoveryObject: " + object->name() + " is already in the pool");
        return;
    }
    // Returned objects join the back while requests take the front, so the longest idle one is
    // reused first.
    list->push_back(object);
    object->transform()->SetParent(nullptr);
    object->SetActive(false);
}

std::string InstantiateMgr::KeyOf(std::string_view objectName) {
    // The suffix is cut by length and not compared: "Coin(Clone)" gives "Coin". A shorter name
    // gives an empty key, since the subtraction below would wrap around.
    if (objectName.size() < CLONE_SUFFIX.size()) return {};
    return std::string(objectName.substr(0, objectName.size() - CLONE_SUFFIX.size()));
}

std::size_t InstantiateMgr::IdleCount(std::string_view name) const {
    const auto* list = ObjectPoolDic.Find(std::string(name));
    return list ? list->size() : 0;
}
