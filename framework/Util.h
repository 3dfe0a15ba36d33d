#pragma once
#include <string_view>

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

// Scene helpers used by every view.
class Util {
public:
    // The T on the descendant at a "/"-separated child path, or nullptr (no message).
    template <class T>
    static T* GetChildControl(const engine::GameObject* object, std::string_view path) {
        if (!object) return nullptr;
        engine::Transform* t = object->transform()->Find(path);
        return t ? t->gameObject()->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* GetChildControl(const engine::Transform* transform, std::string_view path) {
        return transform ? GetChildControl<T>(transform->gameObject(), path) : nullptr;
    }
    // The object's T, added when it has none.
    template <class T>
    static T* AddMissingComponent(engine::GameObject* object) {
        if (T* existing = object->GetComponent<T>()) return existing;
        return object->AddComponent<T>();
    }
    template <class T>
    static T* AddMissingComponent(engine::Component* component) {
        return AddMissingComponent<T>(component->gameObject());
    }
    // Sets a widget's text from a "{0} {1}" format when the widget exists.
    template <class TextWidget, class... A>
    static void SetText(TextWidget* widget, std::string_view format, const A&... args) {
        if (widget) widget->SetText(engine::Format(format, args...));
    }
    // Sets the local position's z, keeping x and y.
    static void SetPosZ(engine::Transform* t, float z) {
        engine::Vec3 p = t->localPosition();
        p.z = z;
        t->SetLocalPosition(p);
    }
};
