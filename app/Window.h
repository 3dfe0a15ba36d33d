#pragma once
#include <optional>

#include "app/Options.h"

// The playable window: a resizable portrait window, the engine stepped at the display's pace with
// the real frame time, mouse, touch, wheel and keys turned into the engine's input.
class Window {
public:
    // Plays until the player closes the window or presses Escape; returns the exit status.
    // nullopt when no window could be opened (the caller then runs headless); nothing of the
    // game has started in that case.
    static std::optional<int> Run(const Options& options);
};
