#pragma once
#include "engine/Instantiate.h"
#include "framework/BaseWindow.h"
#include "framework/Singleton.h"
#include "framework/WindowMgr.h"

// Base of a concrete window T: T::Instance() reaches the one window of that class.
template <class T>
class BaseWindowWrapper : public BaseWindow {
public:
    // The window, created (closed) on first request; nullptr when it cannot be made.
    static T* Instance() {
        if (!instance_) {
            instance_ = dynamic_cast<T*>(WindowMgr::Instance().GetWindow(TypeName<T>()));
            if (instance_) ForgetAtWorldReset(instance_, watching_);
        }
        return instance_;
    }
    // The window when it has been created already, without creating it.
    static T* Created() {
        if (!instance_) {
            if (!WindowMgr::Exists()) return nullptr;
            BaseWindow* const* found = WindowMgr::Instance().allList.Find(TypeName<T>());
            if (!found || !*found) return nullptr;
            instance_ = dynamic_cast<T*>(*found);
            if (instance_) ForgetAtWorldReset(instance_, watching_);
        }
        return instance_;
    }
    // Makes T's class name a component type that templates can carry: {"type":"BattleWindow"}.
    // Called for every window class by RegisterGameComponents at boot.
    static void RegisterComponent() {
        const std::string name = TypeName<T>();
        if (engine::ComponentRegistry::Has(name)) return;
        engine::ComponentRegistry::Register(name, [](engine::GameObject& o, const nlohmann::json&) {
            if (!o.GetComponent<T>()) o.AddComponent<T>();
        });
    }

private:
    static inline T* instance_ = nullptr;
    static inline bool watching_ = false;
};
