/*
 * Runs the short life of a pooled earn label. Show takes a label from the pool and places it,
 * SetData fills in the text and starts Delay, and ClearData hands it back two seconds later. The
 * list given to Show is kept by pointer in shownIn_, so it must outlive the label's time on
 * screen; HorseMgr::ShowEarn passes its own member list this way.
 */
#include "scene/FxEarnProxy.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Random.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"

void FxEarnProxy::RegisterComponent() {
    engine::ComponentRegistry::Register("FxEarnProxy", [](engine::GameObject& o, const nlohmann::json&) {
        if (!o.GetComponent<FxEarnProxy>()) o.AddComponent<FxEarnProxy>();
    });
}

void FxEarnProxy::Awake() {
    animEarn = gameObject()->GetComponent<engine::Animator>();
    txtEarn = Util::GetChildControl<engine::Text3D>(gameObject(), kTextChild);
}

void FxEarnProxy::SetData(double gain) {
    m_state = ItemState::InUse;
    // A reused label plays its animation from the start again.
    if (animEarn) animEarn->Rebind();
    if (txtEarn) txtEarn->SetText("+" + ToolMgr::Instance().ACNumToRound(gain, 3));
    gameObject()->SetActive(true);
    engine::Routines::Start(Delay(), this);
}

engine::Routine FxEarnProxy::Delay() {
    co_await engine::WaitForSeconds{2.0f};
    ClearData();
}

void FxEarnProxy::ClearData() {
    m_state = ItemState::None;
    InstantiateMgr::Instance().RecoveryObject(gameObject());
    // Null when SetData was called without Show; then there is no list to leave.
    if (shownIn_) Forget(*shownIn_, this);
    shownIn_ = nullptr;
}

FxEarnProxy* FxEarnProxy::Show(std::vector<FxEarnProxy*>& shown, std::optional<engine::Vec3> at, int32_t gain) {
    engine::GameObject* label = InstantiateMgr::Instance().GetFromObjectPool("Particle", "coinCount");
    if (!label) return nullptr;
    engine::Vec3 p = at ? *at : label->transform()->position();
    p.x += engine::Random::Range(-0.25f, 0.25f);
    label->transform()->SetPosition(p);
    FxEarnProxy* proxy = Util::AddMissingComponent<FxEarnProxy>(label);
    label->SetActive(true);
    proxy->SetData(gain);
    // Setting this after SetData is in time, because Delay reaches ClearData only after its wait.
    proxy->shownIn_ = &shown;
    // The pool can hand out the same label again, and Forget erases a single entry, so a label
    // must not be listed twice.
    if (std::find(shown.begin(), shown.end(), proxy) == shown.end()) shown.push_back(proxy);
    return proxy;
}

void FxEarnProxy::Forget(std::vector<FxEarnProxy*>& shown, FxEarnProxy* label) {
    auto it = std::find(shown.begin(), shown.end(), label);
    if (it != shown.end()) shown.erase(it);
}
