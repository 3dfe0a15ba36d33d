#include "game/Launch.h"

#include <clocale>
#include <string>
#include <vector>

#include "data/DataValidation.h"
#include "data/RefDataMgr.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/analytics/Analytics.h"
#include "framework/CoDelegator.h"
#include "framework/InstantiateMgr.h"
#include "framework/Send.h"
#include "framework/SoundMgr.h"
#include "framework/Util.h"
#include "game/GameComponents.h"
#include "game/GameStateMgr.h"
#include "game/TimeMgr.h"
#include "model/CurrencyMgr.h"
#include "model/FactoryMgr.h"
#include "scene/BezierMgr.h"
#include "scene/CameraMgr.h"
#include "scene/FXMgr.h"
#include "scene/FactoryViewMgr.h"
#include "scene/HorseMgr.h"
#include "ui/UpgradeWindow.h"

void Launch::Awake() {
    // Launch adopts itself instead of running the duplicate check of other scene singletons.
    Adopt(this);
    RegisterGameComponents();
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
    RefDataMgr::Instance().InitBasic();
    // Every manager reads the tables without checking them, so broken data stops here, before
    // anything is built or written back to the save.
    const std::vector<std::string> violations = DataValidation::Check();
    if (!violations.empty()) {
        // Each problem is in the log already; the start error only sums them up.
        startError_ = violations.size() == 1
                          ? std::string("the data tables are broken: 1 problem, logged above")
                          : engine::Format("the data tables are broken: {0} problems, logged above", violations.size());
        return;
    }
    InitLogic();
}

// The order is fixed: camera, the pools' messages, currency, factory model, factory view, carriage,
// effects, time manager, then the main screen; each manager reads what the ones before it set up.
void Launch::InitLogic() {
    CameraMgr::Instance().Init();
    // A tapped building opens its upgrade panel.
    CameraMgr::openUpgrade.Set(&UpgradeWindow::OpenFor);
    InstantiateMgr::Instance().InitMsg();
    CurrencyMgr::Instance().Init();
    FactoryMgr::Instance().Init();
    FactoryViewMgr::Instance().Init();
    HorseMgr::Instance().InitMsg();
    HorseMgr::Instance().InitDic();
    FXMgr::Instance().Init();
    TimeMgr::Instance().Init();
    GameStateMgr::Instance().SwitchState(GameState::Battle);
    engine::Analytics::GameStarted();
}

void Launch::Update() {
    if (startFailed()) return;
    CameraMgr::Instance().OnUpdate();
    FactoryMgr::Instance().OnUpdate();
    FactoryViewMgr::Instance().Update();
    BezierMgr::Instance().Update();
    HorseMgr::Instance().Update();
    TimeMgr::Instance().Update();
    if (engine::Input::GetKeyDown(engine::KeyCode::A)) Send::SendMsg(SendType::AddEXP, MsgArgs{500.0f});
    if (engine::Input::GetKeyDown(engine::KeyCode::B)) Send::SendMsg(SendType::SetData);
}
