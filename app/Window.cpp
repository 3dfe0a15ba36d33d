/*
 * Owns the SDL window and its renderer and runs the game one frame at a time. Open creates both,
 * StartGame boots the game at the window's real size and then installs the sprite renderer, and
 * Frame handles input, follows the size, steps the game and presents the picture. Run repeats
 * Frame in a loop for the desktop, while the browser's shell calls it once per animation frame.
 */
#include "app/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "app/Game.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/render/Renderer.h"
#include "engine/store/PreferenceStore.h"

namespace {

// A stall (a dragged window, a slow disk) must not teleport the carts along their tracks.
constexpr double kMaxFrameSeconds = 0.1;
// Without vertical sync the loop is paced to about this rate instead of spinning.
constexpr double kFallbackFrameSeconds = 1.0 / 60.0;
// Sprite drawing allowed per frame while a window is being resized; the rest follows next frames.
constexpr long kSpritePixelsPerFrame = 1080L * 1920L / 2;

}  // namespace

std::unique_ptr<Window> Window::Open(const Options& options) {
    // The mouse is made a finger here (WindowInput), not by SDL: one event per click.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Asks for linear filtering. SDL reads this hint when a texture is created, so it is set
    // before there are any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "forgeworks: cannot open a window: " << SDL_GetError() << '\n';
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("Forgeworks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.screenWidth, options.screenHeight,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "forgeworks: cannot open a window: " << SDL_GetError() << '\n';
        SDL_Quit();
        return nullptr;
    }
    // Half the default 540 by 960 in each direction, which keeps the same proportions.
    SDL_SetWindowMinimumSize(window, 270, 480);
    // Let SDL pick its accelerated renderer; the software one is the fallback.
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // The fallback does not ask for vertical sync; Run checks the renderer's flags and paces the
    // loop itself if it is missing.
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::cerr << "forgeworks: cannot draw into the window: " << SDL_GetError() << '\n';
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    // From here the Window owns both handles, and its destructor releases them.
    return std::unique_ptr<Window>(new Window(window, sdl, options.dev));
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, bool devKeys)
    : window_(window), sdl_(renderer), input_(devKeys) {
    FollowSize();
}

Window::~Window() {
    // The engine must let go of the renderer before it is freed, and the renderer must go before
    // sdl_, on which it was built.
    if (renderer_) engine::Engine::SetRenderer(nullptr);
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void Window::FollowSize() {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(sdl_, &ow, &oh);
    // The second argument is pixels per window unit: a 540 by 960 window with 1080 by 1920 output
    // gives 2 and 2. A window of zero size is skipped, which avoids dividing by zero and keeps the
    // last values.
    if (ww > 0 && wh > 0)
        input_.SetOutput({static_cast<float>(ow), static_cast<float>(oh)},
                         {static_cast<float>(ow) / static_cast<float>(ww), static_cast<float>(oh) / static_cast<float>(wh)});
    // Drawing takes its area from the input object, so touches and picture share one rectangle.
    const WindowInput::Area& a = input_.gameArea();
    const SDL_Rect viewport{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.width),
                            static_cast<int>(a.height)};
    SDL_RenderSetViewport(sdl_, &viewport);
}

bool Window::StartGame(const Options& options, std::unique_ptr<engine::PreferenceStore> store, std::string& error) {
    FollowSize();
    // The size booted with is the one measured now, which can differ from the one asked for in the
    // options.
    Options boot = options;
    boot.screenWidth = static_cast<int>(engine::Input::screenSize().x);
    boot.screenHeight = static_cast<int>(engine::Input::screenSize().y);
    // The renderer is installed only after a successful boot; on failure renderer_ stays empty and
    // the destructor leaves the engine's renderer alone.
    if (!(store ? Game::Boot(boot, std::move(store), error) : Game::Boot(boot, error))) return false;
    renderer_ = std::make_unique<engine::render::Renderer>(sdl_);
    renderer_->SetSpritePixelBudget(kSpritePixelsPerFrame);
    engine::Engine::SetRenderer(renderer_.get());
    return true;
}

bool Window::Frame(double seconds) {
    // Handle stands first in the condition below so that events queued after a request to quit are
    // still handled.
    bool running = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) running = input_.Handle(e) && running;
    // With quits_ off the request is passed over and the frame runs as usual.
    if (!running && quits_) return false;
    FollowSize();
    // A stall of 0.5 seconds advances the game by 0.1, and a negative time by nothing.
    Game::Step(static_cast<float>(std::clamp(seconds, 0.0, kMaxFrameSeconds)));
    SDL_RenderPresent(sdl_);
    return true;
}

// Gives nullopt when no window opens, 2 when the game fails to start, and otherwise the result of
// Game::Shutdown.
std::optional<int> Window::Run(const Options& options) {
    std::unique_ptr<Window> window = Open(options);
    if (!window) return std::nullopt;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->sdl_, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    std::string error;
    int status = 0;
    if (!window->StartGame(options, nullptr, error)) {
        std::cerr << "forgeworks: " << error << '\n';
        status = 2;
    } else {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        // Read after StartGame, so the boot time does not count towards the first frame.
        Uint64 last = SDL_GetPerformanceCounter();
        while (true) {
            const Uint64 now = SDL_GetPerformanceCounter();
            const double dt = static_cast<double>(now - last) / frequency;
            last = now;
            if (!window->Frame(dt)) break;
            if (!vsync) {
                // Only the rest of the frame is slept: after 5 ms of work, 11.67 ms remain, cut to
                // 11.
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
                if (spent < kFallbackFrameSeconds) SDL_Delay(static_cast<Uint32>((kFallbackFrameSeconds - spent) * 1000));
            }
        }
    }
    // Escape or closing the window ends the session; what was written this frame is committed.
    const int saved = Game::Shutdown();
    // A failed start keeps its status 2, whatever Shutdown returns.
    if (status == 0) status = saved;
    return status;
}
