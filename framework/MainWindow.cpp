#include "framework/MainWindow.h"

namespace {
[[maybe_unused]] const bool kRegistered = (MainWindow::RegisterComponent(), true);
}

// Out of line so that this file (and its template registration) is part of every program that uses it.
MainWindow::~MainWindow() = default;
