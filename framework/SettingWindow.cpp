#include "framework/SettingWindow.h"

// Out of line so that this file (and its template registration) is part of every program that uses it.
SettingWindow::~SettingWindow() = default;
