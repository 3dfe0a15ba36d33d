/*
 * Hands each game component type's name and build function to the engine's registry, through the
 * type's own RegisterComponent. It has to run before a template using one of these types is
 * instantiated.
 */
#include "game/GameComponents.h"

#include "framework/AnimText.h"
#include "framework/FPSDisplay.h"
#include "framework/GameOverWindow.h"
#include "framework/LoadingWindow.h"
#include "framework/MainWindow.h"
#include "framework/MsgTipWindow.h"
#include "framework/SettingWindow.h"
#include "framework/UIRootTwoD.h"
#include "framework/WindowInfo.h"
#include "scene/FxEarnProxy.h"
#include "ui/BattleWindow.h"
#include "ui/GetWindow.h"
#include "ui/OrderWindow.h"
#include "ui/UpgradeWindow.h"

// A new component type needs its own call here: templates refer to types by a string such as
// "WindowInfo", so no compile error points out a forgotten one.
void RegisterGameComponents() {
    // The window manager's own parts.
    WindowInfo::RegisterComponent();
    UIRootTwoD::RegisterComponent();
    // Windows.
    LoadingWindow::RegisterComponent();
    MainWindow::RegisterComponent();
    GameOverWindow::RegisterComponent();
    SettingWindow::RegisterComponent();
    MsgTipWindow::RegisterComponent();
    BattleWindow::RegisterComponent();
    OrderWindow::RegisterComponent();
    GetWindow::RegisterComponent();
    UpgradeWindow::RegisterComponent();
    // Parts of templates.
    FPSDisplay::RegisterComponent();
    AnimText::RegisterComponent();
    FxEarnProxy::RegisterComponent();
}
