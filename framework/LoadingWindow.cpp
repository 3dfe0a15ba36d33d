/*
 * Subscribes to LoadingProgress messages and unsubscribes with the same object and method; the
 * handler ignores what arrives.
 */
#include "framework/LoadingWindow.h"

void LoadingWindow::InitMsg() { Send::RegisterMsg(SendType::LoadingProgress, {this, &LoadingWindow::LoadingProgress}); }

void LoadingWindow::ClearMsg() {
    Send::UnregisterMsg(SendType::LoadingProgress, {this, &LoadingWindow::LoadingProgress});
}

void LoadingWindow::LoadingProgress(const MsgArgs&) {}
