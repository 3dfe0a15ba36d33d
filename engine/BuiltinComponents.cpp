// Template forms of the engine's components. Every setting is optional; the defaults are those of
// the component class. A setting of the wrong kind, or one not listed here, is reported in the log
// with the object's path and skipped.
//
//   {"type":"BoxCollider", "center":[0,0,0], "size":[1,1,1], "isTrigger":false, "enabled":true}
//   {"type":"SphereCollider", "center":[0,0,0], "radius":0.5, "isTrigger":false, "enabled":true}
//   {"type":"TriggerProxy"}
//   {"type":"Rigidbody", "useGravity":true, "isKinematic":false, "gravityScale":1,
//    "velocity":[0,0,0]}
//   {"type":"Camera", "orthographic":true, "orthographicSize":5, "fieldOfView":60, "near":0.3,
//    "far":1000, "cullingMask":-1, "depth":0, "clearColor":"#304C78", "enabled":true,
//    "pixelRect":[x,y,width,height]}
//      cullingMask: a number (-1 for every layer) or a list of layer names or numbers,
//      ["Default","UpgradeBuild"]. Without pixelRect the camera fills the screen.
//   {"type":"SplinePath", "points":[[0,0,0],[1,0,0]], "space":"world"}
//      space: "world" (points are world positions) or "local" (relative to the object).
//   {"type":"SplineFollower", "path":"../OreLine/Path0", "speed":1, "direction":"forward",
//    "start":0.0, "enabled":true}
//      path: relative to the object ("..", "." and child names; a leading "/" searches the scene),
//      resolved once the whole template is built; without it the follower has no path.
//   {"type":"Animator", "state":"idle"}
//   {"type":"ParticleEffect", "duration":1.0, "loop":false, "color":"#FFAA00", "size":1,
//    "playOnAwake":false}
//   {"type":"MeshRenderer", "shape":"box", "size":[1,1,1], "color":"#8899AA", "offset":[0,0,0],
//    "visible":true}
//      shape: box, cylinder, cone, sphere or quad.
//
// Colours are "#RRGGBB", "#RRGGBBAA" or [r,g,b] / [r,g,b,a] with components from 0 to 1.

#include "engine/BuiltinComponents.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/Camera.h"
#include "engine/Enum.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/JsonNumber.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/TriggerProxy.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePath.h"

namespace engine {

namespace {

using nlohmann::json;

// Reads one component entry, reporting what it cannot use.
class Settings {
public:
    // Both the object and the entry are kept by reference, so they must outlive this reader; the
    // Make functions below build it on their stack and drop it on return. `known` is used only
    // during construction, to check the entry's keys. A key read by a getter must also be in that
    // list, or it takes effect and is still logged as unknown.
    Settings(GameObject& object, const json& entry, std::initializer_list<std::string_view> known)
        : object_(object), entry_(entry) {
        type_ = entry.value("type", std::string("?"));
        if (!entry.is_object()) return;
        for (const auto& [key, value] : entry.items()) {
            if (key == "type") continue;
            bool listed = false;
            for (std::string_view k : known) listed = listed || k == key;
            // Logging does not stop the loop, so one pass names all the unknown keys. A misspelt
            // "raduis" is reported here, and the radius keeps its default because no getter asks
            // for that key.
            if (!listed) Problem("unknown setting \"" + key + "\"");
        }
    }

    // True for a key holding null as well, so "size": null goes on to the type check and is
    // reported instead of passing as left out. The getters call this before indexing, because
    // operator[] on a const json must not be given a missing key.
    bool Has(const char* key) const { return entry_.is_object() && entry_.contains(key); }

    // Const so that the getters can call it. The path is built only when there is something to
    // report.
    void Problem(const std::string& what) const {
        Log::Error(type_ + " on " + object_.transform()->Path() + ": " + what);
    }

    // An absent key gives the fallback silently, a value of the wrong kind gives it with a
    // message, and only the right kind is converted; Double, Bool, String and Vector work the same
    // way. A quoted number is the wrong kind: "radius": "0.5" is logged and the default stays.
    float Float(const char* key, float fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (!v.is_number()) {
            Problem(std::string("\"") + key + "\" must be a number, not " + v.dump());
            return fallback;
        }
        return JsonNumber<float>(v);
    }

    // Serves the follower's start, which would lose precision if it were read through Float and
    // then widened.
    double Double(const char* key, double fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (!v.is_number()) {
            Problem(std::string("\"") + key + "\" must be a number, not " + v.dump());
            return fallback;
        }
        return JsonNumber<double>(v);
    }

    // Takes only JSON true and false; 0, 1 and "true" are reported and leave the fallback.
    bool Bool(const char* key, bool fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (!v.is_boolean()) {
            Problem(std::string("\"") + key + "\" must be true or false, not " + v.dump());
            return fallback;
        }
        return v.get<bool>();
    }

    std::string String(const char* key, const std::string& fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (!v.is_string()) {
            Problem(std::string("\"") + key + "\" must be a string, not " + v.dump());
            return fallback;
        }
        return v.get<std::string>();
    }

    // The size test comes before the element tests, so v[0] to v[2] are read only when they exist.
    // Public and static because MakeSplinePath applies it to list items, which have no key of
    // their own.
    static bool IsVec3(const json& v) {
        return v.is_array() && v.size() == 3 && v[0].is_number() && v[1].is_number() && v[2].is_number();
    }

    // All or nothing: [1,"2",3] gives the whole fallback, not a mix of read and default
    // components.
    Vec3 Vector(const char* key, Vec3 fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (!IsVec3(v)) {
            Problem(std::string("\"") + key + "\" must be a list of 3 numbers, not " + v.dump());
            return fallback;
        }
        return JsonVec3(v, fallback);
    }

    Color Colour(const char* key, Color fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        bool ok = false;
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            // The # is optional: "#304C78" and "304C78" both leave six digits to check. Only this
            // copy is stripped; the JSON value is handed on below as it was written.
            if (!s.empty() && s[0] == '#') s.erase(0, 1);
            ok = (s.size() == 6 || s.size() == 8) && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
        } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
            ok = true;
            for (const auto& c : v) ok = ok && c.is_number();
        }
        if (!ok) {
            Problem(std::string("\"") + key + "\" must be \"#RRGGBB\", \"#RRGGBBAA\" or [r,g,b(,a)], not " + v.dump());
            return fallback;
        }
        return JsonColor(v, fallback);
    }

    // E needs a FW_ENUM_NAMES table. Both the match and the choices listed in the message come
    // from it, so a name added to the table is accepted and listed without a change here. Letter
    // case is ignored.
    template <class E>
    E Enum(const char* key, E fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (v.is_string())
            if (auto parsed = EnumParse<E>(v.get<std::string>())) return *parsed;
        // Reached by a value that is not a string as well as by a name the table lacks.
        std::string names;
        for (const auto& [value, name] : EnumNames<E>::entries) names += (names.empty() ? "" : ", ") + std::string(name);
        Problem(std::string("\"") + key + "\" must be one of " + names + ", not " + v.dump());
        return fallback;
    }

    uint32_t Mask(const char* key, uint32_t fallback) const {
        if (!Has(key)) return fallback;
        const json& v = entry_[key];
        if (v.is_number_integer()) {
            long long n = v.get<long long>();
            // The range covers both the signed and the unsigned spelling of 32 bits: -1 and
            // 4294967295 both become 0xFFFFFFFF. An integer outside it falls through to the
            // message at the end, and so does 1.5, which is not an integer to the JSON library.
            if (n >= -0x80000000LL && n <= 0xFFFFFFFFLL) return static_cast<uint32_t>(n);
        } else if (v.is_array()) {
            uint32_t mask = 0;
            bool ok = true;
            for (const auto& l : v) {
                // An item that is neither an integer nor a string becomes -1, so the range test
                // below rejects it too.
                int layer = l.is_number_integer() ? JsonNumber<int>(l)
                                                  : (l.is_string() ? LayerFromName(l.get<std::string>()) : -1);
                if (layer < 0 || layer >= 32) {
                    Problem(std::string("\"") + key + "\" names an unknown layer " + l.dump());
                    ok = false;
                    // Goes on to the next item, so one load reports all the bad layers in the
                    // list.
                    continue;
                }
                mask |= LayerMask(layer);
            }
            // Bad items do not void good ones: a list of one known and one unknown name gives the
            // known layer alone. An empty list is valid and gives 0, no layers. The fallback is
            // used only when an item was bad and the mask is still 0.
            return ok || mask ? mask : fallback;
        }
        Problem(std::string("\"") + key + "\" must be a layer mask number or a list of layers, not " + v.dump());
        return fallback;
    }

    // Does no check of its own: call it only after Has(key) has returned true.
    const json& operator[](const char* key) const { return entry_[key]; }

private:
    GameObject& object_;
    const json& entry_;
    std::string type_;
};

// The fallbacks are the new component's own getters, so a setting left out writes back the value
// it already had and the defaults stay in the component class.
void ColliderCommon(Collider& c, const Settings& s) {
    c.SetCenter(s.Vector("center", c.center()));
    c.SetIsTrigger(s.Bool("isTrigger", c.isTrigger()));
    c.SetEnabled(s.Bool("enabled", c.enabled()));
}

// The component is added whatever the entry holds; a bad setting costs only that setting, not the
// collider.
void MakeBoxCollider(GameObject& o, const json& j) {
    Settings s(o, j, {"center", "size", "isTrigger", "enabled"});
    auto* c = o.AddComponent<BoxCollider>();
    ColliderCommon(*c, s);
    c->SetSize(s.Vector("size", c->size()));
}

// Key lists are per component: "size" is valid on a box but is reported as unknown here.
void MakeSphereCollider(GameObject& o, const json& j) {
    Settings s(o, j, {"center", "radius", "isTrigger", "enabled"});
    auto* c = o.AddComponent<SphereCollider>();
    ColliderCommon(*c, s);
    c->SetRadius(s.Float("radius", c->radius()));
}

// With an empty list, any key besides "type" is reported.
void MakeTriggerProxy(GameObject& o, const json& j) {
    Settings s(o, j, {});
    o.AddComponent<TriggerProxy>();
}

void MakeRigidbody(GameObject& o, const json& j) {
    Settings s(o, j, {"useGravity", "isKinematic", "gravityScale", "velocity"});
    auto* b = o.AddComponent<Rigidbody>();
    b->SetUseGravity(s.Bool("useGravity", b->useGravity()));
    b->SetIsKinematic(s.Bool("isKinematic", b->isKinematic()));
    b->SetGravityScale(s.Float("gravityScale", b->gravityScale()));
    b->SetVelocity(s.Vector("velocity", b->velocity()));
}

// Camera's setters only store their values, so the order of these calls does not matter.
void MakeCamera(GameObject& o, const json& j) {
    Settings s(o, j,
               {"orthographic", "orthographicSize", "fieldOfView", "near", "far", "cullingMask", "depth",
                "clearColor", "enabled", "pixelRect"});
    auto* c = o.AddComponent<Camera>();
    c->SetOrthographic(s.Bool("orthographic", c->orthographic()));
    c->SetOrthographicSize(s.Float("orthographicSize", c->orthographicSize()));
    c->SetFieldOfView(s.Float("fieldOfView", c->fieldOfView()));
    c->SetNearClipPlane(s.Float("near", c->nearClipPlane()));
    c->SetFarClipPlane(s.Float("far", c->farClipPlane()));
    c->SetCullingMask(s.Mask("cullingMask", c->cullingMask()));
    c->SetDepth(s.Float("depth", c->depth()));
    c->SetClearColor(s.Colour("clearColor", c->clearColor()));
    c->SetEnabled(s.Bool("enabled", c->enabled()));
    // Tested with Has instead of using the getter as fallback: pixelRect() returns the current
    // screen size when none was given, and setting that would pin the camera to it and stop it
    // following the screen.
    if (s.Has("pixelRect")) {
        const json& r = s["pixelRect"];
        bool ok = r.is_array() && r.size() == 4;
        // `ok` in the loop condition keeps r[i] from being read unless r is an array of four, and
        // stops at the first item that is not a number.
        for (std::size_t i = 0; ok && i < 4; ++i) ok = r[i].is_number();
        if (ok)
            c->SetPixelRect(
                {JsonNumber<float>(r[0]), JsonNumber<float>(r[1]), JsonNumber<float>(r[2]), JsonNumber<float>(r[3])});
        else s.Problem("\"pixelRect\" must be [x, y, width, height], not " + r.dump());
    }
}

void MakeSplinePath(GameObject& o, const json& j) {
    Settings s(o, j, {"points", "space"});
    auto* path = o.AddComponent<SplinePath>();
    std::vector<Vec3> points;
    if (s.Has("points")) {
        const json& list = s["points"];
        if (!list.is_array()) {
            s.Problem("\"points\" must be a list of [x,y,z] points, not " + list.dump());
        } else {
            for (std::size_t i = 0; i < list.size(); ++i) {
                // A bad point is dropped and the rest close up: if item 1 of three is bad, the
                // path gets items 0 and 2. The number logged is the place in the template's list,
                // counted from 0.
                if (Settings::IsVec3(list[i])) points.push_back(JsonVec3(list[i]));
                else s.Problem("point " + std::to_string(i) + " must be a list of 3 numbers, not " + list[i].dump());
            }
        }
    }
    // Runs even when no point was read, so the path still receives its space, with an empty list.
    path->SetPoints(std::move(points), s.Enum<SplineSpace>("space", SplineSpace::World));
}

void MakeSplineFollower(GameObject& o, const json& j) {
    Settings s(o, j, {"path", "speed", "direction", "start", "enabled"});
    auto* f = o.AddComponent<SplineFollower>();
    // Only the text is handed over, because the object it names may come later in the template and
    // not exist yet.
    f->SetPathReference(s.String("path", ""));
    f->SetFollowSpeed(s.Float("speed", f->followSpeed()));
    f->SetDirection(s.Enum<SplineDirection>("direction", f->direction()));
    f->SetStartPercent(s.Double("start", f->startPercent()));
    f->SetEnabled(s.Bool("enabled", f->enabled()));
}

void MakeAnimator(GameObject& o, const json& j) {
    Settings s(o, j, {"state"});
    auto* a = o.AddComponent<Animator>();
    // The name is not compared with any list of states here, so this function logs nothing for a
    // misspelt one.
    a->SetDefaultState(s.String("state", ""));
}

void MakeParticleEffect(GameObject& o, const json& j) {
    Settings s(o, j, {"duration", "loop", "color", "size", "playOnAwake"});
    auto* p = o.AddComponent<ParticleEffect>();
    p->SetDuration(s.Float("duration", p->duration()));
    p->SetLoop(s.Bool("loop", p->loop()));
    p->SetColor(s.Colour("color", p->color()));
    p->SetSize(s.Float("size", p->size()));
    // In a template, Awake runs after the whole tree is built, so this value is in place by then
    // although the component has already been added.
    p->SetPlayOnAwake(s.Bool("playOnAwake", p->playOnAwake()));
}

void MakeMeshRenderer(GameObject& o, const json& j) {
    Settings s(o, j, {"shape", "size", "color", "offset", "visible"});
    auto* m = o.AddComponent<MeshRenderer>();
    m->SetShape(s.Enum<MeshShape>("shape", m->shape()));
    // A list of three numbers, unlike the single number that "size" means for a ParticleEffect; a
    // bare number here is reported and ignored.
    m->SetSize(s.Vector("size", m->size()));
    m->SetColor(s.Colour("color", m->color()));
    m->SetOffset(s.Vector("offset", m->offset()));
    m->SetVisible(s.Bool("visible", m->visible()));
}

}  // namespace

// The Make functions are local to this file and are reached only through these entries. A new
// component needs its Make function, its key list and a line here.
void RegisterBuiltinComponents() {
    ComponentRegistry::Register("BoxCollider", MakeBoxCollider);
    ComponentRegistry::Register("SphereCollider", MakeSphereCollider);
    ComponentRegistry::Register("TriggerProxy", MakeTriggerProxy);
    ComponentRegistry::Register("Rigidbody", MakeRigidbody);
    ComponentRegistry::Register("Camera", MakeCamera);
    ComponentRegistry::Register("SplinePath", MakeSplinePath);
    ComponentRegistry::Register("SplineFollower", MakeSplineFollower);
    ComponentRegistry::Register("Animator", MakeAnimator);
    ComponentRegistry::Register("ParticleEffect", MakeParticleEffect);
    ComponentRegistry::Register("MeshRenderer", MakeMeshRenderer);
}

}  // namespace engine
