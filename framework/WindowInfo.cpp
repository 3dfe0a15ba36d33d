/*
 * Fills a window's settings from its template's JSON. A key that is absent leaves the field as it
 * was, so the defaults in the class apply, and a component already on the object is reused rather
 * than added twice.
 */
#include "framework/WindowInfo.h"

#include <optional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/JsonNumber.h"
#include "engine/Log.h"

namespace {

// Takes an enum by name or by integer: for windowType both "Modal" and 1 give Modal. An unknown
// name, an undefined number such as 7 or another JSON kind is logged, and out keeps its value.
template <class E>
void ReadEnum(const engine::GameObject& o, const nlohmann::json& j, const char* key, E& out) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    std::optional<E> e;
    if (v.is_string()) e = engine::EnumParse<E>(v.get<std::string>());
    else if (v.is_number_integer() && engine::EnumDefined(static_cast<E>(engine::JsonNumber<int>(v))))
        e = static_cast<E>(engine::JsonNumber<int>(v));
    if (e) out = *e;
    else engine::Log::Error("WindowInfo on " + o.transform()->Path() + ": unknown \"" + key + "\" " + v.dump());
}

void Make(engine::GameObject& o, const nlohmann::json& j) {
    WindowInfo* w = o.GetComponent<WindowInfo>();
    if (!w) w = o.AddComponent<WindowInfo>();
    ReadEnum(o, j, "windowType", w->windowType);
    ReadEnum(o, j, "openAnimType", w->openAnimType);
    ReadEnum(o, j, "closeAnimType", w->closeAnimType);
    if (j.contains("animTime")) w->animTime = engine::JsonNumber<float>(j["animTime"]);
    if (j.contains("closeOnEmpty")) w->closeOnEmpty = j["closeOnEmpty"].get<bool>();
    if (j.contains("mask")) w->mask = j["mask"].get<bool>();
    if (j.contains("defaultPos")) w->defaultPos = engine::JsonVec3(j["defaultPos"]);
    if (j.contains("openPos")) w->openPos = engine::JsonVec3(j["openPos"]);
    if (j.contains("group")) w->group = engine::JsonNumber<int32_t>(j["group"]);
}

}  // namespace

void WindowInfo::RegisterComponent() { engine::ComponentRegistry::Register("WindowInfo", Make); }
