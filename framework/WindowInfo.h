#pragma once
#include <cstdint>

#include "engine/Component.h"
#include "engine/Enum.h"
#include "engine/Math.h"

// The layer canvas a window sits on.
enum class WindowType : int32_t { Normal = 0, Modal = 1, Tips = 2, System = 3 };
FW_ENUM_NAMES(WindowType, {WindowType::Normal, "Normal"}, {WindowType::Modal, "Modal"}, {WindowType::Tips, "Tips"},
              {WindowType::System, "System"});

// How a window moves when it opens, and (the same kinds) when it closes.
enum class OpenAnimType : int32_t { None = 0, Position = 1, Scale = 2, Alpha = 3, ScaleAndAlpha = 4, Custom = 5 };
FW_ENUM_NAMES(OpenAnimType, {OpenAnimType::None, "None"}, {OpenAnimType::Position, "Position"},
              {OpenAnimType::Scale, "Scale"}, {OpenAnimType::Alpha, "Alpha"},
              {OpenAnimType::ScaleAndAlpha, "ScaleAndAlpha"}, {OpenAnimType::Custom, "Custom"});

// Whether a mask is free or held behind a window.
enum class UIMaskState : int32_t { None = 0, Use = 1 };
FW_ENUM_NAMES(UIMaskState, {UIMaskState::None, "None"}, {UIMaskState::Use, "Use"});

// A window's settings, edited in its template:
//   {"type":"WindowInfo", "windowType":"Modal", "openAnimType":"Scale", "closeAnimType":"Alpha",
//    "animTime":0.3, "closeOnEmpty":true, "mask":true, "defaultPos":[0,-1920,0], "openPos":[0,0,0],
//    "group":2}
class WindowInfo : public engine::Component {
public:
    WindowType windowType = WindowType::Normal;
    OpenAnimType openAnimType = OpenAnimType::None;
    OpenAnimType closeAnimType = OpenAnimType::None;
    float animTime = 0.3f;
    // A tap outside the content closes the window.
    bool closeOnEmpty = false;
    // A mask is drawn behind the window while it is open.
    bool mask = false;
    // Where a Position animation starts (opening) and ends (closing).
    engine::Vec3 defaultPos{};
    engine::Vec3 openPos{};
    // Opening a window closes the other open windows of its group; 0 is no group.
    int32_t group = 0;

    // Makes "WindowInfo" known to templates. Safe to call more than once.
    static void RegisterComponent();
};
