/*
 * Builds windows from templates on first request, then opens and closes those same objects by
 * name. Opening and closing both go through GetWindow, which fills allList; openList holds just
 * the names now open and is what CloseGroupWindow walks. Masks are kept in a separate pool and
 * handed out by GetMaskView.
 */
#include "framework/WindowMgr.h"

#include <algorithm>

#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "framework/BaseWindow.h"
#include "framework/LocalAssetMgr.h"
#include "framework/MaskItemView.h"
#include "framework/UIRootTwoD.h"
#include "framework/WindowInfo.h"

BaseWindow* WindowMgr::GetWindow(std::string_view name) {
    const std::string key(name);
    // Find gives a pointer to the stored entry, which tells a remembered failure (entry holding
    // nullptr) from a name never asked for.
    if (BaseWindow** found = allList.Find(key)) return *found;
    // Remembered even when it failed, so a missing window is not loaded again.
    BaseWindow* window = InstantiateWin(name);
    allList.Set(key, window);
    return window;
}

BaseWindow* WindowMgr::InstantiateWin(std::string_view name) {
    const std::string n(name);
    const engine::Template* t = LocalAssetMgr::Instance().Load_UI(n);
    if (!t) {
        engine::Log::Error(engine::Format("无法获得窗口{0}资源！", n));
        return nullptr;
    }
    // The canvases must exist before the window's creation step runs.
    UIRootTwoD::EnsureInstance();
    engine::GameObject* o = engine::Instantiate(*t);
    if (!o) {
        engine::Log::Error(engine::Format("无法获得窗口{0}资源！", n));
        return nullptr;
    }
    o->SetName("Win_" + n);
    // Stays inactive until it is opened; creating a window must not show it.
    o->SetActive(false);
    BaseWindow* window = o->GetComponent<BaseWindow>();
    if (!window) {
        engine::Log::Error("预制上没有挂对应的脚本:" + n);
        engine::Scene::Current().Destroy(o);
        return nullptr;
    }
    WinSetParent(window);
    return window;
}

void WindowMgr::WinSetParent(BaseWindow* window) {
    if (UIRootTwoD* root = UIRootTwoD::Instance())
        root->SortWindow(window->transform(), window->windowInfo()->windowType);
}

void WindowMgr::OpenWindow(std::string_view name) {
    BaseWindow* window = GetWindow(name);
    if (!window) {
        engine::Log::Error("open window fail window is null " + std::string(name));
        return;
    }
    if (window->hasOpen) return;
    // Runs before the name joins openList, so the window cannot be closed as a member of its own
    // group.
    if (window->windowInfo()->group != 0) CloseGroupWindow(window->windowInfo()->group);
    openList.emplace_back(name);
    window->transform()->SetAsLastSibling();
    window->DoOpen();
}

void WindowMgr::CloseWindow(std::string_view winName) {
    BaseWindow* window = GetWindow(winName);
    if (!window) {
        engine::Log::Error("open window fail window is null " + std::string(winName));
        return;
    }
    if (!window->hasOpen) return;
    auto it = std::find(openList.begin(), openList.end(), winName);
    // The name may be absent, for instance after Clear emptied the list, and erasing end() is
    // undefined.
    if (it != openList.end()) openList.erase(it);
    window->DoClose(true);
}

void WindowMgr::CloseGroupWindow(int group) {
    // Iterates over a copy because closing a window erases its name from openList, which would
    // invalidate the loop's iterators.
    const std::vector<std::string> copy = openList;
    for (const std::string& name : copy) {
        BaseWindow* const* window = allList.Find(name);
        if (window && *window && (*window)->windowInfo()->group == group) (*window)->CloseWindow();
    }
}

MaskItemView* WindowMgr::GetMaskView(engine::Transform* winTR) {
    MaskItemView* view = nullptr;
    for (const auto& m : maskItemViewList)
        if (m->State() == UIMaskState::None) {
            view = m.get();
            break;
        }
    if (!view) {
        const engine::Template* t = LocalAssetMgr::Instance().Load_UIPrefab("WindowMask");
        engine::GameObject* o = t ? engine::Instantiate(*t) : nullptr;
        if (!o) return nullptr;
        // The list owns masks through pointers, so its growth never moves a view that a window
        // already holds.
        maskItemViewList.push_back(std::make_unique<MaskItemView>(o));
        view = maskItemViewList.back().get();
    }
    view->SetData(winTR);
    return view;
}

void WindowMgr::Clear() {
    allList.Clear();
    openList.clear();
    // Moving the unique_ptr keeps the mask at its address, so pointers held by open windows stay
    // valid.
    for (auto& m : maskItemViewList) forgottenMasks_.push_back(std::move(m));
    maskItemViewList.clear();
}
