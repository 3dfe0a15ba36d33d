#include "scene/FxEarnProxy.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text3D.h"
#include "framework/InstantiateMgr.h"
#include "framework/ToolMgr.h"
#include "framework/Util.h"
#include "scene/HorseMgr.h"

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
    HorseMgr::Instance().HideEarn(this);
}
