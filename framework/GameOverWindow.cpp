#include "framework/GameOverWindow.h"

namespace {
[[maybe_unused]] const bool kRegistered = (GameOverWindow::RegisterComponent(), true);
}

// Out of line so that this file (and its template registration) is part of every program that uses it.
GameOverWindow::~GameOverWindow() = default;
