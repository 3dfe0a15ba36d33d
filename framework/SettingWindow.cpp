#include "framework/SettingWindow.h"

namespace {
[[maybe_unused]] const bool kRegistered = (SettingWindow::RegisterComponent(), true);
}

// Out of line so that this file (and its template registration) is part of every program that uses it.
SettingWindow::~SettingWindow() = default;
