#include "framework/LoadingWindow.h"

namespace {
[[maybe_unused]] const bool kRegistered = (LoadingWindow::RegisterComponent(), true);
}

void LoadingWindow::InitMsg() { Send::RegisterMsg(SendType::LoadingProgress, {this, &LoadingWindow::LoadingProgress}); }

void LoadingWindow::ClearMsg() {
    Send::UnregisterMsg(SendType::LoadingProgress, {this, &LoadingWindow::LoadingProgress});
}

void LoadingWindow::LoadingProgress(const MsgArgs&) {}
