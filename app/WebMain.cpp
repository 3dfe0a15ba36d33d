// The browser's shell of the game: the desktop's window, start-up and frame (Window, Game) driven
// by the browser's animation frames instead of a loop. The save folder lives in IndexedDB
// (web/shell.js mounts it and copies it out after commits); a few calls serve the page and its test.
#include <emscripten.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/StateJson.h"
#include "app/Window.h"
#include "bench/LateGame.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/EventSystem.h"

namespace {

// The work of the last 120 frames (two seconds at 60 frames a second), in milliseconds: the whole
// frame (the game's step, its drawing calls and the picture's hand-over: what the page's frame costs
// the phone), and of it the drawing calls.
class FrameTimes {
public:
    void Add(double workMs, double drawMs, double frameMs) {
        work_[next_] = workMs;
        draw_[next_] = drawMs;
        frame_[next_] = frameMs;
        next_ = (next_ + 1) % work_.size();
        count_ = std::min(count_ + 1, work_.size());
        ++frames_;
    }
    nlohmann::json Json() const {
        double workSum = 0, workMax = 0, drawSum = 0, frameSum = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            workSum += work_[i];
            workMax = std::max(workMax, work_[i]);
            drawSum += draw_[i];
            frameSum += frame_[i];
        }
        const double n = count_ > 0 ? static_cast<double>(count_) : 1;
        return {{"frames", frames_},
                {"workMeanMs", workSum / n},
                {"workMaxMs", workMax},
                {"drawMeanMs", drawSum / n},
                {"fps", frameSum > 0 ? 1000 * static_cast<double>(count_) / frameSum : 0}};
    }

private:
    std::array<double, 120> work_{}, draw_{}, frame_{};
    std::size_t next_ = 0, count_ = 0;
    long long frames_ = 0;
};

// Times the window's renderer, which it stands in for.
class TimedRenderer : public engine::FrameRenderer {
public:
    explicit TimedRenderer(engine::FrameRenderer* inner) : inner_(inner) {}
    void DrawFrame() override {
        const double start = emscripten_get_now();
        if (inner_) inner_->DrawFrame();
        lastMs_ = emscripten_get_now() - start;
    }
    double TakeMs() { return std::exchange(lastMs_, 0.0); }

private:
    engine::FrameRenderer* inner_;
    double lastMs_ = 0;
};

std::unique_ptr<Window> g_window;
std::unique_ptr<TimedRenderer> g_timed;
FrameTimes g_times;
double g_last = 0;
std::string g_reply;  // the text of the last answer to the page, alive until the next call

void Frame() {
    const double start = emscripten_get_now();
    const double frameMs = g_last > 0 ? start - g_last : 1000.0 / 60;
    g_last = start;
    g_window->Frame(frameMs / 1000);
    g_times.Add(emscripten_get_now() - start, g_timed->TakeMs(), frameMs);
}

// The page's side (web/shell.js): its address's words, and what it is told.
EM_JS(int, PageAddressHas, (const char* word), { return new URLSearchParams(location.search).has(UTF8ToString(word)); });
EM_JS(void, TellPageStarted, (), { Module.forgeworksStarted(); });
EM_JS(void, TellPageFailed, (const char* message), { Module.forgeworksFailed(UTF8ToString(message)); });
EM_JS(void, TellPageCommitted, (), { Module.forgeworksSaves.committed(); });

bool PageAsks(const char* word) { return PageAddressHas(word) != 0; }

const char* Reply(std::string text) {
    g_reply = std::move(text);
    return g_reply.c_str();
}

void Fail(const std::string& message) {
    std::cerr << "forgeworks: " << message << '\n';
    TellPageFailed(message.c_str());
}

}  // namespace

// The calls of the page (web/shell.js wraps them as Module.forgeworks).
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* forgeworks_state() { return Reply(BuildStateJson().dump()); }

EMSCRIPTEN_KEEPALIVE const char* forgeworks_prefs() { return Reply(BuildPrefsJson().dump()); }

EMSCRIPTEN_KEEPALIVE const char* forgeworks_frame_times() { return Reply(g_times.Json().dump()); }

// Where a finger lands on the object at `path`, in the page's CSS pixels: an interface widget's
// centre, or the point a scene object (a sign on a building) is seen at through the main camera
// when `inScene`; null when it is not shown.
EMSCRIPTEN_KEEPALIVE const char* forgeworks_point_of(const char* path, int inScene) {
    engine::GameObject* o = engine::Scene::Current().FindPath(path);
    engine::Camera* camera = engine::Camera::main();
    if (!g_window || !o || !o->activeInHierarchy() || (inScene && !camera)) return "null";
    engine::Vec2 screen = engine::EventSystem::ScreenPointOf(*o);
    if (inScene) {
        const engine::Vec3 seen = camera->WorldToScreenPoint(o->transform()->position());
        screen = {seen.x, seen.y};
    }
    const engine::Vec2 p = g_window->WindowPointOf(screen);
    return Reply(nlohmann::json::array({p.x, p.y}).dump());
}

// The page is being hidden or closed: what this frame wrote is committed now.
EMSCRIPTEN_KEEPALIVE void forgeworks_commit() { engine::PreferenceStore::Current().Commit(); }
}

int main() {
    Options options;
    options.saveDir = "/save";
    options.assetsDir = "/assets";
    options.dev = PageAsks("dev");
    // Keys reach the game only while the canvas has the focus; the page keeps its own.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    g_window = Window::Open(options);
    if (!g_window) {
        Fail("this browser cannot show the game (no canvas to draw on)");
        return 1;
    }
    g_window->LeaveQuittingToThePage();

    // ?late-game (for measuring): the benchmarks' late-game save, in a folder of its own beside the
    // player's save, written anew at every start.
    const bool lateGame = PageAsks("late-game");
    const std::filesystem::path folder = lateGame ? options.saveDir / "late-game" : options.saveDir;
    std::string message;
    auto store = engine::PreferenceStore::OpenFile(folder, &message, engine::PreferenceStore::Journal::Rollback);
    if (!store) {
        Fail("cannot open the save folder: " + message);
        return 1;
    }
    if (!message.empty()) std::cerr << "forgeworks: " << message << '\n';
    if (lateGame) bench::WriteLateGameSave(*store);
    store->SetCommitListener(TellPageCommitted);
    std::string error;
    if (!g_window->StartGame(options, std::move(store), error)) {
        Fail(error);
        return 1;
    }
    g_timed = std::make_unique<TimedRenderer>(engine::Engine::renderer());
    engine::Engine::SetRenderer(g_timed.get());
    TellPageStarted();
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
