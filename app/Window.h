#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "app/WindowInput.h"
#include "engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {
class PreferenceStore;
namespace render {
class Renderer;
}
}  // namespace engine

// The playable window: a resizable portrait window (a canvas filling the page in the browser), the
// engine stepped once per frame with the real frame time, mouse, touch, wheel and keys turned into
// the engine's input. The desktop loop is Run; the browser's shell calls Frame once per browser frame.
class Window {
public:
    // Plays until the player closes the window or presses Escape; returns the exit status.
    // nullopt when no window could be opened (the caller then runs headless); nothing of the
    // game has started in that case.
    static std::optional<int> Run(const Options& options);

    // Opens the window and its renderer; nullptr (with the reason on standard error) when it cannot.
    static std::unique_ptr<Window> Open(const Options& options);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window();

    // Starts the game at the window's size and draws it there: on `store` when one is given,
    // else on the save folder of `options`. False (with `error`) when the game refused to start.
    bool StartGame(const Options& options, std::unique_ptr<engine::PreferenceStore> store, std::string& error);
    // One frame: the waiting events, the window's current size, a step of `seconds` and the
    // picture. False once the player asked to quit (Escape, closing the window); the frame is not
    // run then, unless quitting is left to the page.
    bool Frame(double seconds);
    // In the browser the page's life ends the game: Escape and the page's unloading do not.
    void LeaveQuittingToThePage() { quits_ = false; }
    // A point of the game's screen (pixels, origin bottom left) in window coordinates (the page's
    // CSS pixels in the browser).
    engine::Vec2 WindowPointOf(engine::Vec2 screenPoint) const { return input_.ToWindow(screenPoint); }

private:
    Window(SDL_Window* window, SDL_Renderer* renderer, bool devKeys);
    void FollowSize();

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    WindowInput input_;
    bool quits_ = true;
    std::unique_ptr<engine::render::Renderer> renderer_;
};
