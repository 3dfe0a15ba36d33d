#include "app/HeadlessDriver.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/Game.h"
#include "app/Numbers.h"
#include "app/StateJson.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace {

// Words split at blanks; a word in double quotes keeps its blanks, so paths such as
// "…/imgProgressBG (1)" can be named. An unclosed quote runs to the end of the line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string w;
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) end = line.size();
            w = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
        }
        words.push_back(std::move(w));
    }
    return words;
}

std::string StripComment(const std::string& line) {
    std::size_t hash = line.find('#');
    std::string s = hash == std::string::npos ? line : line.substr(0, hash);
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

}  // namespace

// Where a pointer lands on an object: widgets through the interface, scene objects through the
// main camera.
std::optional<engine::Vec2> HeadlessDriver::ScreenPointOfPath(const std::string& path) {
    engine::GameObject* o = engine::Scene::Current().FindPath(path);
    if (!o || !o->activeInHierarchy()) return std::nullopt;
    if (o->GetComponent<engine::RectTransform>()) return engine::EventSystem::ScreenPointOf(*o);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    engine::Vec3 p = cam->WorldToScreenPoint(o->transform()->position());
    return engine::Vec2{p.x, p.y};
}

void HeadlessDriver::StepFrames(long long frames) {
    for (long long i = 0; i < frames; ++i) Game::Step(frameTime());
}

bool HeadlessDriver::Execute(const std::string& rawLine, std::ostream& out, std::string& error) {
    std::vector<std::string> w = Words(StripComment(rawLine));
    if (w.empty()) return true;
    const std::string& cmd = w[0];
    auto arity = [&](std::size_t n, const char* usage) {
        if (w.size() == n + 1) return true;
        error = cmd + ": expected " + usage;
        return false;
    };
    if (cmd == "run") {
        if (!arity(1, "run SECONDS")) return false;
        auto s = ParseDouble(w[1]);
        // A count of frames beyond what a frame counter holds would silently run nothing.
        if (!s || *s < 0 || !(*s * options_.fps < 9.0e18)) {
            error = "run: bad number of seconds: " + w[1];
            return false;
        }
        StepFrames(std::llround(*s * options_.fps));
        return true;
    }
    if (cmd == "frames") {
        if (!arity(1, "frames N")) return false;
        auto n = ParseInt(w[1]);
        if (!n || *n < 0) {
            error = "frames: bad number of frames: " + w[1];
            return false;
        }
        StepFrames(*n);
        return true;
    }
    if (cmd == "state") {
        if (!arity(0, "no argument")) return false;
        out << BuildStateJson().dump() << '\n';
        return true;
    }
    if (cmd == "prefs") {
        if (!arity(0, "no argument")) return false;
        out << BuildPrefsJson().dump() << '\n';
        return true;
    }
    if (cmd == "log") {
        if (!arity(0, "no argument")) return false;
        for (const engine::LogLine& l : engine::Log::TakeNew())
            out << '[' << engine::LogLevelName(l.level) << "] " << l.text << '\n';
        return true;
    }
    if (cmd == "inspect") {
        if (!arity(1, "inspect PATH")) return false;
        engine::GameObject* o = engine::Scene::Current().FindPath(w[1]);
        if (!o) {
            error = "inspect: no object at " + w[1];
            return false;
        }
        out << InspectJson(*o).dump() << '\n';
        return true;
    }
    if (cmd == "key") {
        if (!arity(1, "key NAME (for example key A)")) return false;
        engine::KeyCode k = engine::KeyFromName(w[1]);
        if (k == engine::KeyCode::None) {
            error = "key: unknown key " + w[1];
            return false;
        }
        // Pressed and released within one frame: it counts as "went down this frame".
        engine::Input::QueueKey(k, true);
        engine::Input::QueueKey(k, false);
        StepFrames(1);
        return true;
    }
    if (cmd == "pointer") {
        if (!arity(3, "pointer down|move|up X Y")) return false;
        auto x = ParseDouble(w[2]), y = ParseDouble(w[3]);
        if (!x || !y) {
            error = "pointer: bad coordinates " + w[2] + " " + w[3];
            return false;
        }
        engine::Input::PointerAction a;
        if (w[1] == "down") a = engine::Input::PointerAction::Down;
        else if (w[1] == "move") a = engine::Input::PointerAction::Move;
        else if (w[1] == "up") a = engine::Input::PointerAction::Up;
        else {
            error = "pointer: expected down, move or up, got " + w[1];
            return false;
        }
        engine::Input::QueuePointer(a, {static_cast<float>(*x), static_cast<float>(*y)});
        StepFrames(1);
        return true;
    }
    if (cmd == "touch") {
        if (!arity(4, "touch down|move|up ID X Y")) return false;
        auto id = ParseInt(w[2]);
        auto x = ParseDouble(w[3]), y = ParseDouble(w[4]);
        if (!id || !x || !y) {
            error = "touch: bad finger or coordinates";
            return false;
        }
        engine::TouchPhase p;
        if (w[1] == "down") p = engine::TouchPhase::Began;
        else if (w[1] == "move") p = engine::TouchPhase::Moved;
        else if (w[1] == "up") p = engine::TouchPhase::Ended;
        else {
            error = "touch: expected down, move or up, got " + w[1];
            return false;
        }
        engine::Input::QueueTouch(static_cast<int>(*id), p, {static_cast<float>(*x), static_cast<float>(*y)});
        StepFrames(1);
        return true;
    }
    if (cmd == "click") {
        if (!arity(1, "click PATH")) return false;
        engine::GameObject* o = engine::Scene::Current().FindPath(w[1]);
        engine::Button* button = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!o) {
            error = "click: no object at " + w[1];
            return false;
        }
        if (!button) {
            error = "click: no button at " + w[1];
            return false;
        }
        if (!button->IsInteractable()) {
            error = "click: the button at " + w[1] + " is inactive";
            return false;
        }
        button->Click();
        StepFrames(1);
        return true;
    }
    if (cmd == "tap" || cmd == "drag") {
        if (cmd == "tap" ? !arity(1, "tap PATH") : !arity(2, "drag PATH1 PATH2")) return false;
        engine::Vec2 points[2];
        for (std::size_t i = 1; i < w.size(); ++i) {
            auto p = ScreenPointOfPath(w[i]);
            if (!p) {
                error = cmd + ": no object on screen at " + w[i];
                return false;
            }
            points[i - 1] = *p;
        }
        engine::Input::QueuePointer(engine::Input::PointerAction::Down, points[0]);
        StepFrames(1);
        if (cmd == "drag") {
            constexpr int kSteps = 10;
            for (int i = 1; i <= kSteps; ++i) {
                float t = static_cast<float>(i) / kSteps;
                engine::Input::QueuePointer(engine::Input::PointerAction::Move,
                                            points[0] + (points[1] - points[0]) * t);
                StepFrames(1);
            }
        }
        engine::Input::QueuePointer(engine::Input::PointerAction::Up, points[cmd == "drag" ? 1 : 0]);
        StepFrames(1);
        return true;
    }
    if (cmd == "screenshot") {
        if (!arity(1, "screenshot FILE")) return false;
        std::string why;
        if (!engine::render::SaveScreenshot(w[1], why)) {
            error = "screenshot: " + why;
            return false;
        }
        return true;
    }
    if (cmd == "quit") {
        if (!arity(0, "no argument")) return false;
        quit_ = true;
        return true;
    }
    error = "unknown command: " + cmd;
    return false;
}

int HeadlessDriver::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line;
    int lineNo = 0;
    while (!quit_ && std::getline(in, line)) {
        ++lineNo;
        std::string error;
        if (!Execute(line, out, error)) {
            out.flush();
            err << "forgeworks: line " << lineNo << ": " << error << '\n';
            return 2;
        }
        out.flush();
    }
    return 0;
}
