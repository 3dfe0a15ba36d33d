// Template forms of the interface widgets. Every key is optional; a missing key keeps the widget's
// default. A second entry of a type on the same object updates the first one.
//
//   {"type":"Canvas", "layer":1, "order":0}
//       layer 0 … 3 (drawn in that order over the scene), order within the layer.
//   {"type":"RectTransform", "pos":[0,-200], "size":[1080,160], "anchorMin":[0,1], "anchorMax":[1,1],
//    "pivot":[0.5,1]}
//       pos = anchored position, size = size delta, in canvas units (1080 × 1920 reference, y up).
//       Anchors and pivot default to the centre (0.5, 0.5), size to [100,100].
//   {"type":"Image", "sprite":"Atlas/ui/panel", "color":"#FFFFFF", "fill":1, "fillMethod":"horizontal",
//    "fillOrigin":0, "clockwise":true, "raycast":true, "preserveAspect":false, "enabled":true}
//       fillMethod none | horizontal | vertical | radial360 (any letter case).
//   {"type":"Text", "text":"LV1", "size":48, "color":"#FFFFFF", "align":"MiddleCenter", "bold":true,
//    "raycast":false, "enabled":true}
//       align UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
//       LowerCenter, LowerRight (any letter case).
//   {"type":"Text3D", "text":"+12", "size":0.6, "color":"#FFD700"}
//       size in world units.
//   {"type":"Button", "interactable":true, "onClick":"OnUpgradeClick"}
//       onClick: a handler name or a list of them, for the game to bind.
//   {"type":"CanvasGroup", "alpha":1, "interactable":true, "blocksRaycasts":true}
//   {"type":"Mask", "showGraphic":true}
//       clips everything below the object to its rectangle.
//
// Colours are "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0 … 1. A value that cannot be read is
// reported with the object's path and the default is kept.
#include "engine/ui/UiComponents.h"

#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/JsonNumber.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"

namespace engine {
namespace {

using nlohmann::json;

template <class T>
T& GetOrAdd(GameObject& o) {
    if (T* existing = o.GetComponent<T>()) return *existing;
    return *o.AddComponent<T>();
}

void Complain(const GameObject& o, std::string_view type, std::string_view what) {
    Log::Error(std::string(type) + " on " + o.transform()->Path() + ": " + std::string(what));
}

bool ReadVec2(const GameObject& o, const json& j, const char* key, Vec2& out, std::string_view type) {
    if (!j.contains(key)) return false;
    const json& v = j[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        Complain(o, type, std::string("\"") + key + "\" must be two numbers, not " + v.dump());
        return false;
    }
    out = JsonVec2(v);
    return true;
}

bool ReadColor(const GameObject& o, const json& j, Color& out, std::string_view type) {
    if (!j.contains("color")) return false;
    constexpr Color kBad{-1, -1, -1, -1};
    Color c = JsonColor(j["color"], kBad);
    if (c == kBad) {
        Complain(o, type, "unreadable colour " + j["color"].dump());
        return false;
    }
    out = c;
    return true;
}

template <class E>
bool ReadEnum(const GameObject& o, const json& j, const char* key, E& out, std::string_view type) {
    if (!j.contains(key)) return false;
    const json& v = j[key];
    std::optional<E> e = v.is_string() ? EnumParse<E>(v.get<std::string>()) : std::nullopt;
    if (!e) {
        Complain(o, type, std::string("unknown \"") + key + "\" " + v.dump());
        return false;
    }
    out = *e;
    return true;
}

void ReadEnabled(Behaviour& b, const json& j) {
    if (j.contains("enabled")) b.SetEnabled(j["enabled"].get<bool>());
}

void MakeCanvas(GameObject& o, const json& j) {
    Canvas& c = GetOrAdd<Canvas>(o);
    if (j.contains("layer")) {
        int layer = JsonNumber<int>(j["layer"]);
        if (layer < 0 || layer >= Canvas::kLayerCount)
            Complain(o, "Canvas", "layer " + std::to_string(layer) + " is outside 0 to 3");
        c.SetSortingLayer(layer);
    }
    if (j.contains("order")) c.SetSortOrder(JsonNumber<int>(j["order"]));
}

void MakeRectTransform(GameObject& o, const json& j) {
    RectTransform& rt = GetOrAdd<RectTransform>(o);
    Vec2 v;
    // Anchors, pivot and size first: the anchored position is measured from them.
    if (ReadVec2(o, j, "anchorMin", v, "RectTransform")) rt.SetAnchorMin(v);
    if (ReadVec2(o, j, "anchorMax", v, "RectTransform")) rt.SetAnchorMax(v);
    if (ReadVec2(o, j, "pivot", v, "RectTransform")) rt.SetPivot(v);
    if (ReadVec2(o, j, "size", v, "RectTransform")) rt.SetSizeDelta(v);
    if (ReadVec2(o, j, "pos", v, "RectTransform")) rt.SetAnchoredPosition(v);
}

void MakeImage(GameObject& o, const json& j) {
    Image& img = GetOrAdd<Image>(o);
    if (j.contains("sprite")) img.SetSpritePath(j["sprite"].get<std::string>());
    Color c;
    if (ReadColor(o, j, c, "Image")) img.SetColor(c);
    if (j.contains("fill")) img.SetFillAmount(JsonNumber<float>(j["fill"]));
    Image::FillMethod m;
    if (ReadEnum(o, j, "fillMethod", m, "Image")) img.SetFillMethod(m);
    if (j.contains("fillOrigin")) img.SetFillOrigin(JsonNumber<int>(j["fillOrigin"]));
    if (j.contains("clockwise")) img.SetFillClockwise(j["clockwise"].get<bool>());
    if (j.contains("raycast")) img.SetRaycastTarget(j["raycast"].get<bool>());
    if (j.contains("preserveAspect")) img.SetPreserveAspect(j["preserveAspect"].get<bool>());
    ReadEnabled(img, j);
}

void MakeText(GameObject& o, const json& j) {
    Text& t = GetOrAdd<Text>(o);
    if (j.contains("text")) t.SetText(j["text"].get<std::string>());
    if (j.contains("size")) t.SetFontSize(JsonNumber<float>(j["size"]));
    Color c;
    if (ReadColor(o, j, c, "Text")) t.SetColor(c);
    TextAnchor a;
    if (ReadEnum(o, j, "align", a, "Text")) t.SetAlignment(a);
    if (j.contains("bold")) t.SetBold(j["bold"].get<bool>());
    if (j.contains("raycast")) t.SetRaycastTarget(j["raycast"].get<bool>());
    ReadEnabled(t, j);
}

void MakeText3D(GameObject& o, const json& j) {
    Text3D& t = GetOrAdd<Text3D>(o);
    if (j.contains("text")) t.SetText(j["text"].get<std::string>());
    if (j.contains("size")) t.SetFontSize(JsonNumber<float>(j["size"]));
    Color c;
    if (ReadColor(o, j, c, "Text3D")) t.SetColor(c);
}

void MakeButton(GameObject& o, const json& j) {
    Button& b = GetOrAdd<Button>(o);
    if (j.contains("interactable")) b.SetInteractable(j["interactable"].get<bool>());
    if (j.contains("onClick")) {
        const json& v = j["onClick"];
        std::vector<std::string> names;
        if (v.is_string()) names.push_back(v.get<std::string>());
        else names = v.get<std::vector<std::string>>();
        b.SetOnClickNames(std::move(names));
    }
}

void MakeCanvasGroup(GameObject& o, const json& j) {
    CanvasGroup& g = GetOrAdd<CanvasGroup>(o);
    if (j.contains("alpha")) g.SetAlpha(JsonNumber<float>(j["alpha"]));
    if (j.contains("interactable")) g.SetInteractable(j["interactable"].get<bool>());
    if (j.contains("blocksRaycasts")) g.SetBlocksRaycasts(j["blocksRaycasts"].get<bool>());
}

void MakeMask(GameObject& o, const json& j) {
    Mask& m = GetOrAdd<Mask>(o);
    if (j.contains("showGraphic")) m.SetShowMaskGraphic(j["showGraphic"].get<bool>());
}

}  // namespace

void RegisterUiComponents() {
    ComponentRegistry::Register("Canvas", MakeCanvas);
    ComponentRegistry::Register("RectTransform", MakeRectTransform);
    ComponentRegistry::Register("Image", MakeImage);
    ComponentRegistry::Register("Text", MakeText);
    ComponentRegistry::Register("Text3D", MakeText3D);
    ComponentRegistry::Register("Button", MakeButton);
    ComponentRegistry::Register("CanvasGroup", MakeCanvasGroup);
    ComponentRegistry::Register("Mask", MakeMask);
}

}  // namespace engine
