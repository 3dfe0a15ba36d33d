/*
 * Holds the one live interface root and parents windows to its layer canvases. Awake claims
 * g_instance and looks the canvases up by child path; SortWindow later picks one of them by window
 * type, so it can place nothing before Awake has run. EnsureInstance builds the root from its
 * template when none is live and relies on Awake running inside Instantiate.
 */
#include "framework/UIRootTwoD.h"

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "framework/Singleton.h"

namespace {

UIRootTwoD* g_instance = nullptr;
bool g_watching = false;

void Make(engine::GameObject& o, const nlohmann::json& j) {
    UIRootTwoD* root = o.GetComponent<UIRootTwoD>();
    if (!root) root = o.AddComponent<UIRootTwoD>();
    // Same order as canvasPaths and as the slots in Awake: index 2 is the tip layer in all three.
    // An absent key keeps its default path.
    const char* keys[4] = {"normalCanvas", "modalCanvas", "tipCanvas", "systemCanvas"};
    for (int i = 0; i < 4; ++i)
        if (j.contains(keys[i])) root->canvasPaths[i] = j[keys[i]].get<std::string>();
}

}  // namespace

void UIRootTwoD::RegisterComponent() { engine::ComponentRegistry::Register("UIRootTwoD", Make); }

UIRootTwoD* UIRootTwoD::Instance() {
    if (g_instance && g_instance->gameObject()->destroyed()) g_instance = nullptr;
    return g_instance;
}

UIRootTwoD* UIRootTwoD::EnsureInstance() {
    if (UIRootTwoD* live = Instance()) return live;
    engine::GameObject* o = engine::Instantiate(kTemplate);
    if (!o) return nullptr;
    o->SetName("UIRoot");
    // Awake sets the instance during Instantiate, so finding none here means the new object
    // brought no root, and it is removed again.
    if (!Instance()) {
        engine::Log::Error(std::string("The interface root template ") + kTemplate + " carries no UIRootTwoD");
        engine::Scene::Current().Destroy(o);
    }
    return Instance();
}

void UIRootTwoD::Awake() {
    if (Instance() && Instance() != this) {
        engine::Scene::Current().Destroy(gameObject());
        engine::Log::Info(" UIRoot2D Already Awaked !!! ");
        return;
    }
    g_instance = this;
    ForgetAtWorldReset(g_instance, g_watching);
    // Only the canvases the template names; a missing one leaves that layer without windows.
    engine::Canvas** slots[4] = {&normalCanvas, &modalCanvas, &tipCanvas, &systemCanvas};
    for (int i = 0; i < 4; ++i) {
        // A canvas assigned before waking is kept.
        if (*slots[i]) continue;
        engine::Transform* t = transform()->Find(canvasPaths[i]);
        *slots[i] = t ? t->gameObject()->GetComponent<engine::Canvas>() : nullptr;
        if (!*slots[i])
            engine::Log::Error("UIRootTwoD on " + transform()->Path() + ": no canvas at " + canvasPaths[i]);
    }
}

void UIRootTwoD::OnDestroy() {
    // A duplicate removed by Awake also ends here and must leave the live root registered.
    if (g_instance == this) g_instance = nullptr;
}

void UIRootTwoD::SortWindow(engine::Transform* winTransform, WindowType winType) {
    if (!winTransform) return;
    engine::Canvas* canvas = nullptr;
    switch (winType) {
        case WindowType::Normal: canvas = normalCanvas; break;
        case WindowType::Modal: canvas = modalCanvas; break;
        case WindowType::Tips: canvas = tipCanvas; break;
        case WindowType::System: canvas = systemCanvas; break;
        default: return;
    }
    if (canvas) winTransform->SetParent(canvas->transform(), false);
}
