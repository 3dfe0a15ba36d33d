#pragma once
#include <array>
#include <string>

#include "engine/Component.h"
#include "framework/WindowInfo.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

// The interface root: holds the four layer canvases that windows are parented to, and the
// interface camera (child "UICamera"). One per process; a second one removes itself.
//   {"type":"UIRootTwoD", "normalCanvas":"NormalCanvas", "modalCanvas":"ModalCanvas",
//    "tipCanvas":"TipCanvas", "systemCanvas":"SystemCanvas"}   (child paths; these are the defaults)
class UIRootTwoD : public engine::Component {
public:
    // The template of the interface root, built when the scene brings none.
    static constexpr const char* kTemplate = "ui/UIRoot";

    // The live root, or nullptr.
    static UIRootTwoD* Instance();
    // The live root; builds one from kTemplate when the scene has none (nullptr when that fails).
    static UIRootTwoD* EnsureInstance();

    engine::Canvas* normalCanvas = nullptr;
    engine::Canvas* modalCanvas = nullptr;
    engine::Canvas* tipCanvas = nullptr;
    engine::Canvas* systemCanvas = nullptr;

    // Parents the window to the canvas of its type, keeping its local position, rotation and scale.
    void SortWindow(engine::Transform* winTransform, WindowType winType);

    // Child paths the canvases are taken from when the object wakes.
    std::array<std::string, 4> canvasPaths{"NormalCanvas", "ModalCanvas", "TipCanvas", "SystemCanvas"};

    void Awake() override;
    void OnDestroy() override;

    static void RegisterComponent();
};
