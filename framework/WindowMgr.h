#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OrderedMap.h"
#include "framework/MaskItemView.h"
#include "framework/Singleton.h"

namespace engine {
class Transform;
}
class BaseWindow;

// Creates windows by name on first use, keeps them for the run, and opens and closes them.
class WindowMgr : public Singleton<WindowMgr> {
public:
    // Every window asked for so far, by class name; a name whose creation failed maps to nullptr.
    engine::OrderedMap<std::string, BaseWindow*> allList;
    // Open windows, in opening order.
    std::vector<std::string> openList;
    // Every mask made so far; they are reused, never destroyed.
    std::vector<std::unique_ptr<MaskItemView>> maskItemViewList;

    template <class T>
    void OpenWindow() {
        OpenWindow(TypeName<T>());
    }
    template <class T>
    void CloseWindow() {
        CloseWindow(TypeName<T>());
    }
    void OpenWindow(std::string_view name);
    void CloseWindow(std::string_view winName);
    // Closes every open window of that group, in opening order.
    void CloseGroupWindow(int group);
    // The window of that name, created on first request (nullptr when it cannot be made).
    BaseWindow* GetWindow(std::string_view name);
    // A free mask (made when none is free), put directly behind the window.
    MaskItemView* GetMaskView(engine::Transform* winTR);

    void Init() {}
    // Forgets the windows and masks (their objects stay).
    void Clear();

private:
    friend class Singleton<WindowMgr>;
    WindowMgr() = default;
    BaseWindow* InstantiateWin(std::string_view name);
    void WinSetParent(BaseWindow* window);

    // Masks that Clear took out of the list: a window open at that time still holds one and gives
    // it back when it closes, so they must outlive the list.
    std::vector<std::unique_ptr<MaskItemView>> forgottenMasks_;
};
