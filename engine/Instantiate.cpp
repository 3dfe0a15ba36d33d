/*
 * Builds scene objects from JSON templates. Instantiate opens a scene batch and calls Build, which
 * creates an object for a node, fills it in and recurses into the children. A node with a
 * "template" key goes to BuildReference instead, which builds that other template and lays the
 * node's own values over it. Component entries are handed to factories found by type name in one
 * shared registry. Unknown names are logged and passed over, while a value of the wrong JSON type
 * throws and makes Instantiate discard the copy.
 */
#include "engine/Instantiate.h"

#include <map>

#include "engine/BuiltinComponents.h"
#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/JsonNumber.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/UiComponents.h"

namespace engine {

// Returns -1 for an unknown name, which Build logs, leaving the object on the layer it had.
int LayerFromName(std::string_view name) {
    if (EqualsIgnoreCase(name, "Default")) return Layers::Default;
    if (EqualsIgnoreCase(name, "UI")) return Layers::UI;
    if (EqualsIgnoreCase(name, "UpgradeBuild")) return Layers::UpgradeBuild;
    return -1;
}

namespace {
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, ComponentRegistry::Factory, std::less<>> f;
    // The engine's own component forms are known before any template is read, whoever asks first.
    static bool seeded = false;
    if (!seeded) {
        // Set before the registering calls, because Register itself comes back through Factories
        // and would otherwise start the seeding again without end.
        seeded = true;
        RegisterBuiltinComponents();
        RegisterUiComponents();
    }
    return f;
}
}  // namespace

// The built-in forms are seeded first, so registering one of their names replaces the built-in
// factory.
void ComponentRegistry::Register(std::string type, Factory factory) { Factories()[std::move(type)] = std::move(factory); }
bool ComponentRegistry::Has(std::string_view type) { return Factories().count(type) != 0; }
// The pointer stays valid while other types are registered, since a std::map does not move its
// entries.
const ComponentRegistry::Factory* ComponentRegistry::Find(std::string_view type) {
    auto it = Factories().find(type);
    return it == Factories().end() ? nullptr : &it->second;
}

// Elements after the third are ignored; a shorter array or any other kind of value gives the
// fallback.
Vec3 JsonVec3(const nlohmann::json& j, Vec3 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {JsonNumber<float>(j[0]), JsonNumber<float>(j[1]), JsonNumber<float>(j[2])};
}

Vec2 JsonVec2(const nlohmann::json& j, Vec2 fallback) {
    if (!j.is_array() || j.size() < 2) return fallback;
    return {JsonNumber<float>(j[0]), JsonNumber<float>(j[1])};
}

// Needs two hex digits at `at`, as std::stoi throws on text without any; JsonColor checks the
// whole string beforehand.
static float HexByte(std::string_view s, std::size_t at) {
    return static_cast<float>(std::stoi(std::string(s.substr(at, 2)), nullptr, 16)) / 255.0f;
}

// Text is RRGGBB or RRGGBBAA with an optional '#': "#FF8000" gives 1, 128 / 255 = about 0.502, 0,
// and an alpha of 1. Array numbers are taken as they are, not divided by 255.
Color JsonColor(const nlohmann::json& j, Color fallback) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if ((s.size() != 6 && s.size() != 8) || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return fallback;
        Color c{HexByte(s, 0), HexByte(s, 2), HexByte(s, 4), s.size() == 8 ? HexByte(s, 6) : 1.0f};
        return c;
    }
    if (j.is_array() && j.size() >= 3)
        return {JsonNumber<float>(j[0]), JsonNumber<float>(j[1]), JsonNumber<float>(j[2]),
                j.size() > 3 ? JsonNumber<float>(j[3]) : 1.0f};
    return fallback;
}

namespace {

constexpr int kMaxDepth = 32;  // guards against a template that references itself

// A missing key leaves the current value alone. That is what lets a reference node change only the
// position and keep the rotation and scale of the template it names.
void ApplyTransform(GameObject& o, const nlohmann::json& node) {
    Transform* t = o.transform();
    if (node.contains("pos")) t->SetLocalPosition(JsonVec3(node["pos"]));
    if (node.contains("rot")) t->SetLocalEulerAngles(JsonVec3(node["rot"]));
    if (node.contains("scale")) {
        const auto& s = node["scale"];
        // A single number scales all axes alike, so 2 means (2, 2, 2).
        if (s.is_number()) t->SetLocalScale(Vec3::One() * JsonNumber<float>(s));
        else t->SetLocalScale(JsonVec3(s, Vec3::One()));
    }
}

GameObject* Build(const nlohmann::json& node, Transform* parent, const std::string& defaultName,
                  const std::string& source, int depth);

// Only the name, transform and active flag of the referring node are applied; tag, layer,
// components and children come from the referenced template.
GameObject* BuildReference(const nlohmann::json& node, Transform* parent, const std::string& source, int depth) {
    std::string path = node["template"].get<std::string>();
    const Template* t = Resources::LoadTemplate(path);
    if (!t) {
        Log::Error("Template " + source + " references missing template " + path);
        return nullptr;
    }
    // Passing t->path on makes errors inside the nested template name that template. This is the
    // one place where depth grows.
    GameObject* o = Build(t->root, parent, t->name, t->path, depth + 1);
    if (!o) return nullptr;
    if (node.contains("name")) o->SetName(node["name"].get<std::string>());
    ApplyTransform(*o, node);
    if (node.contains("active")) o->SetActive(node["active"].get<bool>());
    return o;
}

// Depth counts template references, not levels of children: 32 nested references are accepted and
// the next one is refused. Returns nullptr for a node that cannot be built, after logging the
// reason.
GameObject* Build(const nlohmann::json& node, Transform* parent, const std::string& defaultName,
                  const std::string& source, int depth) {
    if (depth > kMaxDepth) {
        Log::Error("Template " + source + " nests templates too deeply (a reference cycle?)");
        return nullptr;
    }
    if (!node.is_object()) {
        Log::Error("Template " + source + " has a node that is not an object");
        return nullptr;
    }
    if (node.contains("template")) return BuildReference(node, parent, source, depth);

    Scene& scene = Scene::Current();
    GameObject* o = scene.CreateObject(node.value("name", defaultName), parent);
    if (node.contains("tag")) o->SetTag(node["tag"].get<std::string>());
    if (node.contains("layer")) {
        const auto& l = node["layer"];
        // A layer that is neither a number nor a string throws here and is caught in Instantiate.
        int layer = l.is_number() ? JsonNumber<int>(l) : LayerFromName(l.get<std::string>());
        if (layer < 0) Log::Error("Template " + source + ": unknown layer " + l.dump());
        else o->SetLayer(layer);
    }
    ApplyTransform(*o, node);
    if (node.contains("components")) {
        for (const auto& c : node["components"]) {
            if (!c.is_object()) {
                Log::Error("Template " + source + ": a component entry on " + o->name() + " is not an object: " + c.dump());
                continue;
            }
            std::string type = c.value("type", "");
            // An unknown type costs only its own entry; the remaining components are still built.
            const ComponentRegistry::Factory* f = ComponentRegistry::Find(type);
            if (!f) {
                Log::Error("Template " + source + ": unknown component type \"" + type + "\" on " + o->name());
                continue;
            }
            (*f)(*o, c);
        }
    }
    // Children are attached to an object that already has its components. The result is not
    // checked, so a child that fails is left out and its siblings still follow.
    if (node.contains("children"))
        for (const auto& child : node["children"]) Build(child, o->transform(), "GameObject", source, depth);
    // Comes last so that the change reaches the components and children just built.
    if (node.contains("active")) o->SetActive(node["active"].get<bool>());
    return o;
}

}  // namespace

// The batch holds back each Awake until the tree is complete. Malformed values are caught between
// BeginBatch and EndBatch, so the batch is closed in that case as well, and the caller gets
// nullptr.
GameObject* Instantiate(const Template& tmpl, Transform* parent) {
    Scene& scene = Scene::Current();
    scene.BeginBatch();
    GameObject* o = nullptr;
    // Where the new root will be: the last child of `parent`, or the last scene root.
    const std::size_t siblingsBefore = parent ? parent->children().size() : scene.roots().size();
    try {
        o = Build(tmpl.root, parent, tmpl.name, tmpl.path, 0);
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Template " + tmpl.path + " has a malformed value: " + e.what());
        // No half-built copy stays in the scene.
        const auto& siblings = parent ? parent->children() : scene.roots();
        // After a throw `o` is still null, so the new root is recognised by the longer list: 3
        // siblings before and 4 now means the last one is ours. An unchanged count means the throw
        // came before any root was created, and nothing may be destroyed.
        if (siblings.size() > siblingsBefore) scene.Destroy(siblings.back()->gameObject());
    }
    // Replaces whatever name the root node gave itself.
    if (o) o->SetName(tmpl.name + "(Clone)");
    scene.EndBatch();
    return o;
}

// A missing template is logged and gives nullptr, so callers must check the result.
GameObject* Instantiate(std::string_view path, Transform* parent) {
    const Template* t = Resources::LoadTemplate(path);
    if (!t) {
        Log::Error("Template not found: " + std::string(path));
        return nullptr;
    }
    return Instantiate(*t, parent);
}

}  // namespace engine
