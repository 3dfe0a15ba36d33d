#include "framework/Launch.h"

#include <clocale>

#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/analytics/Analytics.h"
#include "framework/CoDelegator.h"
#include "framework/GameStateMgr.h"
#include "framework/InstantiateMgr.h"
#include "framework/Send.h"
#include "framework/SoundMgr.h"
#include "framework/Util.h"
#include "scene/BezierMgr.h"

void Launch::Awake() {
    // Launch adopts itself instead of running the duplicate check of other scene singletons.
    Adopt(this);
    engine::Log::Info(" Launch Awake Begin......");
    engine::Log::Info(" BrindleFrameWork Version:0.1.7");
    // Game texts never go through the C locale, but keep any library formatting on "." too.
    std::setlocale(LC_ALL, "C");
    engine::Platform::screenNeverSleeps = true;
    engine::Platform::vSyncCount = 0;
    Util::AddMissingComponent<CoDelegator>(gameObject());
    Util::AddMissingComponent<SoundMgr>(gameObject());
}

void Launch::InitClient() {
    GameStateMgr::Instance().SwitchState(GameState::Loading);
    InitLogic();
}

void Launch::InitLogic() {
    InstantiateMgr::Instance().InitMsg();
    GameStateMgr::Instance().SwitchState(GameState::Battle);
    engine::Analytics::GameStarted();
}

void Launch::Update() {
    BezierMgr::Instance().Update();
    if (engine::Input::GetKeyDown(engine::KeyCode::A)) Send::SendMsg(SendType::AddEXP, MsgArgs{500.0f});
    if (engine::Input::GetKeyDown(engine::KeyCode::B)) Send::SendMsg(SendType::SetData);
}
