#pragma once
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"

// Marker base of every plain singleton.
class ISingleton {
public:
    virtual ~ISingleton() = default;
};

// The short type name of T, without namespaces ("Launch" for class Launch).
template <class T>
std::string TypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string n = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    std::size_t colon = n.rfind("::");
    return colon == std::string::npos ? n : n.substr(colon + 2);
}

// Empties the instance pointer `slot` when the world is reset, after `release` (when given) has run.
// The hook is registered once per reset however often this is called: `registered` remembers it.
// Every kind of single instance (singletons, scene singletons, windows) keeps its pointer this way.
template <class T>
void ForgetAtWorldReset(T*& slot, bool& registered, void (*release)() = nullptr) {
    if (registered) return;
    registered = true;
    engine::AtWorldReset([&slot, &registered, release] {
        if (release) release();
        slot = nullptr;
        registered = false;
    });
}

// A plain process-wide instance, created with T's default constructor on first use and kept for the
// process (engine::ResetWorld destroys it between tests).
template <class T>
class Singleton : public ISingleton {
public:
    static T& Instance() {
        if (!instance_) {
            instance_ = new T();
            ForgetAtWorldReset(instance_, registered_, [] { delete instance_; });
        }
        return *instance_;
    }
    static bool Exists() { return instance_ != nullptr; }

protected:
    Singleton() = default;

private:
    static inline T* instance_ = nullptr;
    static inline bool registered_ = false;
};

// A scene component with one live instance: Instance() takes the live one, else finds one in the
// scene, else makes an object named after T carrying a new T.
template <class T>
class SingletonMonoBehavior : public engine::Behaviour {
public:
    static T& Instance() {
        if (!instance_ || instance_->gameObject()->destroyed()) {
            instance_ = engine::Scene::Current().FindObjectOfType<T>(true);
            if (!instance_ || instance_->gameObject()->destroyed()) {
                instance_ = nullptr;
                creating_ = true;
                engine::GameObject* o = engine::Scene::Current().CreateObject(TypeName<T>());
                instance_ = o->AddComponent<T>();
                creating_ = false;
            }
            ForgetAtWorldReset(instance_, watching_);
        }
        return *instance_;
    }
    static bool Exists() { return instance_ && !instance_->gameObject()->destroyed(); }
    // Freed with its object at the end of the frame: forget it so Instance() finds or makes another.
    ~SingletonMonoBehavior() override {
        if (instance_ == static_cast<void*>(this)) instance_ = nullptr;
    }

    // A second component of the same kind removes itself (and its object).
    void Awake() override {
        if (creating_ || skipDuplicateCheck_) return;
        if (&Instance() != static_cast<T*>(this)) {
            engine::Log::Warning("has instance destory " + TypeName<T>());
            engine::Scene::Current().Destroy(gameObject());
        }
    }

protected:
    // Launch makes itself the instance on creation instead of running the check.
    static void Adopt(T* self) {
        instance_ = self;
        ForgetAtWorldReset(instance_, watching_);
    }
    static inline bool skipDuplicateCheck_ = false;

private:
    static inline T* instance_ = nullptr;
    static inline bool creating_ = false;
    static inline bool watching_ = false;
};
