#include "app/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>

#include "app/Game.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/render/Renderer.h"

namespace {

// A stall (a dragged window, a slow disk) must not teleport the carts along their tracks.
constexpr double kMaxFrameSeconds = 0.1;
// Without vertical sync the loop is paced to about this rate instead of spinning.
constexpr double kFallbackFrameSeconds = 1.0 / 60.0;
// Wheel zoom: orthographic size per notch, within the camera controller's zoom bounds.
constexpr float kZoomPerNotch = 0.6f;
constexpr float kZoomMin = 6, kZoomMax = 12;
// Sprite drawing allowed per frame while a window is being resized; the rest follows next frames.
constexpr long kSpritePixelsPerFrame = 1080L * 1920L / 2;

// Input state of the window: which finger is which, and which finger (or the mouse) drives the
// primary pointer.
class InputMapper {
public:
    explicit InputMapper(bool dev) : dev_(dev) {}

    void SetOutput(SDL_Window* window, SDL_Renderer* renderer) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        if (ww > 0 && wh > 0 && ow > 0 && oh > 0) {
            out_ = {static_cast<float>(ow), static_cast<float>(oh)};
            scale_ = {static_cast<float>(ow) / ww, static_cast<float>(oh) / wh};
        }
        if (engine::Input::screenSize() != out_) engine::Input::SetScreenSize(out_);
    }

    // Returns false when the player asked to quit.
    bool Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_ESCAPE && e.type == SDL_KEYDOWN) return false;
                // The development keys exist only when asked for.
                if (dev_ && (k == SDLK_a || k == SDLK_b))
                    engine::Input::QueueKey(k == SDLK_a ? engine::KeyCode::A : engine::KeyCode::B, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // A touch screen also reports each finger as a mouse; the finger events serve.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                engine::Vec2 p = FromWindow(e.button.x, e.button.y);
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down == mouseHeld_) break;
                mouseHeld_ = down;
                if (down) {
                    mouseFinger_ = FreeFingerId();
                    if (primary_ == kNone) primary_ = kMouse;
                }
                if (primary_ == kMouse) {
                    engine::Input::QueuePointer(down ? engine::Input::PointerAction::Down : engine::Input::PointerAction::Up, p);
                    if (!down) primary_ = kNone;
                }
                // The mouse is also the first finger, so touch-driven code works with it.
                engine::Input::QueueTouch(mouseFinger_, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended, p);
                if (!down) mouseFinger_ = -1;
                break;
            }
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                engine::Vec2 p = FromWindow(e.motion.x, e.motion.y);
                if (primary_ == kMouse || primary_ == kNone) engine::Input::QueuePointer(engine::Input::PointerAction::Move, p);
                if (mouseHeld_ && mouseFinger_ >= 0) engine::Input::QueueTouch(mouseFinger_, engine::TouchPhase::Moved, p);
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                float notches = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                engine::Input::QueueScroll(notches);
                Zoom(notches);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // With mouse-to-touch on, the mouse also arrives as a finger; the mouse events serve.
                if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                engine::Vec2 p{e.tfinger.x * out_.x, (1 - e.tfinger.y) * out_.y};
                const SDL_FingerID f = e.tfinger.fingerId;
                if (e.type == SDL_FINGERDOWN) {
                    if (fingers_.count(f)) break;
                    int id = FreeFingerId();
                    fingers_[f] = id;
                    engine::Input::QueueTouch(id, engine::TouchPhase::Began, p);
                    if (primary_ == kNone) {
                        primary_ = f;
                        engine::Input::QueuePointer(engine::Input::PointerAction::Down, p);
                    }
                    break;
                }
                auto it = fingers_.find(f);
                if (it == fingers_.end()) break;
                const bool up = e.type == SDL_FINGERUP;
                engine::Input::QueueTouch(it->second, up ? engine::TouchPhase::Ended : engine::TouchPhase::Moved, p);
                if (primary_ == f) {
                    engine::Input::QueuePointer(up ? engine::Input::PointerAction::Up : engine::Input::PointerAction::Move, p);
                    if (up) primary_ = kNone;
                }
                if (up) fingers_.erase(it);
                break;
            }
            default:
                break;
        }
        return true;
    }

private:
    static constexpr SDL_FingerID kNone = -1, kMouse = -2;

    engine::Vec2 FromWindow(int x, int y) const {
        return {static_cast<float>(x) * scale_.x, out_.y - static_cast<float>(y) * scale_.y};
    }

    // The lowest finger number not in use: the first finger down is finger 0, as on a phone.
    int FreeFingerId() const {
        for (int id = 0;; ++id) {
            bool used = id == mouseFinger_;
            for (const auto& [f, n] : fingers_) used = used || n == id;
            if (!used) return id;
        }
    }

    static void Zoom(float notches) {
        engine::Camera* cam = engine::Camera::main();
        if (!cam || notches == 0) return;
        float size = cam->orthographicSize();
        // Zoom the way the pinch does, never beyond its bounds (a camera already outside them
        // may only come back).
        float next = size - notches * kZoomPerNotch;
        if (notches > 0) next = std::max(next, std::min(size, kZoomMin));
        else next = std::min(next, std::max(size, kZoomMax));
        cam->SetOrthographicSize(next);
    }

    bool dev_;
    engine::Vec2 out_{540, 960}, scale_{1, 1};
    bool mouseHeld_ = false;
    int mouseFinger_ = -1;
    std::map<SDL_FingerID, int> fingers_;
    SDL_FingerID primary_ = kNone;
};

}  // namespace

std::optional<int> Window::Run(const Options& options) {
    // The window draws its own touch: one event per click, not a synthesised second one.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "forgeworks: cannot open a window: " << SDL_GetError() << '\n';
        return std::nullopt;
    }
    SDL_Window* window = SDL_CreateWindow("Forgeworks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.screenWidth, options.screenHeight,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "forgeworks: cannot open a window: " << SDL_GetError() << '\n';
        SDL_Quit();
        return std::nullopt;
    }
    SDL_SetWindowMinimumSize(window, 270, 480);
    // Let SDL pick its accelerated renderer; the software one is the fallback.
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        std::cerr << "forgeworks: cannot draw into the window: " << SDL_GetError() << '\n';
        SDL_DestroyWindow(window);
        SDL_Quit();
        return std::nullopt;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;

    InputMapper input(options.dev);
    input.SetOutput(window, sdl);
    Options boot = options;
    boot.screenWidth = static_cast<int>(engine::Input::screenSize().x);
    boot.screenHeight = static_cast<int>(engine::Input::screenSize().y);
    std::string error;
    int status = 0;
    if (!Game::Boot(boot, error)) {
        std::cerr << "forgeworks: " << error << '\n';
        status = 2;
    } else {
        engine::render::Renderer renderer(sdl);
        renderer.SetSpritePixelBudget(kSpritePixelsPerFrame);
        engine::Engine::SetRenderer(&renderer);
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        bool running = true;
        while (running) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) running = input.Handle(e) && running;
            if (!running) break;
            input.SetOutput(window, sdl);
            const Uint64 now = SDL_GetPerformanceCounter();
            double dt = static_cast<double>(now - last) / frequency;
            last = now;
            Game::Step(static_cast<float>(std::clamp(dt, 0.0, kMaxFrameSeconds)));
            SDL_RenderPresent(sdl);
            if (!vsync) {
                double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
                if (spent < kFallbackFrameSeconds) SDL_Delay(static_cast<Uint32>((kFallbackFrameSeconds - spent) * 1000));
            }
        }
        engine::Engine::SetRenderer(nullptr);
    }
    // Escape or closing the window ends the session; what was written this frame is committed.
    Game::Shutdown();
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}
