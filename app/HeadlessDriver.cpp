/*
 * Drives the game from text: Run reads lines and hands them to Execute, which splits a line, finds
 * its command in the table, checks the argument count and calls the handler. Handlers that act on
 * the game check their arguments first, then queue input or click a button, and step frames at a
 * fixed length so that the effect has happened before the next line is read. Report handlers print
 * without stepping. A failure travels back as false with a reason, which Execute prefixes with the
 * command name and Run prints before it ends with status 2.
 */
#include "app/HeadlessDriver.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <ostream>

#include "app/CommandLine.h"
#include "app/Game.h"
#include "app/Numbers.h"
#include "app/ScenePath.h"
#include "app/StateJson.h"
#include "engine/Camera.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

using engine::QuoteForMessage;
using engine::Vec2;

namespace {

// Limits in plain digits (100000000), points to a tenth of a pixel or so (547.5444).
std::string Number(double v) { return engine::FormatGeneral(v, 15); }
std::string Coordinate(float v) { return engine::FormatGeneral(v, 7); }

// Counts word starts, that is non-blanks at the beginning or after a blank, so "down|move|up ID X
// Y" gives 4 and an empty text 0. Execute compares this with the arguments received, so the usage
// text of a command also fixes its arity: a blank added to it for looks inside an argument would
// demand one more word.
std::size_t WordCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) n += text[i] != ' ' && (i == 0 || text[i - 1] == ' ');
    return n;
}

// Where a pointer lands on an object: widgets through the interface, scene objects through the
// main camera.
std::optional<Vec2> ScreenPointOf(const engine::GameObject& o) {
    // The component decides the route: an object with a RectTransform never reaches the camera
    // code, so it can have a point even when there is no main camera.
    if (o.GetComponent<engine::RectTransform>()) return engine::EventSystem::ScreenPointOf(o);
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    engine::Vec3 p = cam->WorldToScreenPoint(o.transform()->position());
    return Vec2{p.x, p.y};
}

}  // namespace

const std::vector<HeadlessDriver::Command>& HeadlessDriver::Commands() {
    using H = HeadlessDriver;
    // Built once, on the first call, and shared by all drivers; the handlers are member pointers,
    // so the table holds no driver and can be printed before one exists. The order here is the
    // order in which help lists the commands.
    static const std::vector<Command> table = {
        {"run", "S", "advance S seconds of game time (0 to " + Number(kMaxRunSeconds) + ", and at most " +
                               Number(static_cast<double>(kMaxFrames)) + " frames)", &H::OnRun},
        {"frames", "N", "advance N frames (0 to " + Number(static_cast<double>(kMaxFrames)) + ")", &H::OnFrames},
        {"key", "K", "press and release key K (for example key A); one frame passes", &H::OnKey},
        {"click", "PATH", "press the button at PATH as the pointer would; one frame passes", &H::OnClick},
        {"tap", "PATH", "press and release the pointer on the object at PATH, which must be on the screen",
         &H::OnTap},
        {"drag", "PATH1 PATH2", "press on PATH1, move over ten frames, release on PATH2", &H::OnDrag},
        {"pointer", "down|move|up X Y", "raw pointer event at screen pixel X Y (origin bottom left), on the screen; one frame passes",
         &H::OnPointer},
        {"touch", "down|move|up ID X Y",
         "raw touch event of finger ID (0 to " + std::to_string(kMaxFingerId) + "); one frame passes", &H::OnTouch},
        {"state", "", "print the game state as one JSON object", &H::OnState},
        {"inspect", "PATH", "print the object at PATH as one JSON object", &H::OnInspect},
        {"prefs", "", "print the preference store as JSON (key -> value)", &H::OnPrefs},
        {"log", "", "print the log lines written since the last log", &H::OnLog},
        {"screenshot", "FILE", "render the current frame and write it to FILE as PNG", &H::OnScreenshot},
        {"help", "", "print these lines", &H::OnHelp},
        {"quit", "", "end (the save is committed)", &H::OnQuit},
    };
    return table;
}

std::string HeadlessDriver::UsageLines() {
    std::string text =
        "headless commands, one per line (# starts a comment, \"double quotes\" keep blanks in a word):\n";
    auto usage = [](const Command& c) { return std::string(c.name) + (c.args.empty() ? "" : " ") + std::string(c.args); };
    std::size_t width = 0;
    // A first pass finds the longest usage so that the second can pad each one to that width plus
    // two blanks, which lines up the effects in one column. The resize can't cut a usage short,
    // since none is longer than width.
    for (const Command& c : Commands()) width = std::max(width, usage(c).size());
    for (const Command& c : Commands()) {
        std::string line = usage(c);
        line.resize(width + 2, ' ');
        text += "  " + line + c.effect + "\n";
    }
    text += "PATH names an object anywhere in the scene, then children by name (A/B/C); name[k] takes\n"
            "the k-th of that name, from 0. A command line holds at most " +
            std::to_string(kMaxLineBytes) + " bytes.\n";
    return text;
}

// ---- the line loop and the dispatch

int HeadlessDriver::Run(std::istream& in, std::ostream& out, std::ostream& err) {
    std::string line, error;
    // Numbers start at 1 and count blank and comment lines too, so an error names the line as an
    // editor shows it. The quit flag is tested before reading, so whatever follows `quit` stays in
    // the stream.
    for (long long lineNo = 1; !quit_; ++lineNo) {
        if (prompt_) err << "> " << std::flush;
        const LineRead read = ReadCommandLine(in, line, kMaxLineBytes);
        if (read == LineRead::End) break;
        // An overlong line ends the run like a failed command; its unread rest is therefore never
        // taken for a command of its own.
        if (read == LineRead::TooLong)
            error = "longer than " + std::to_string(kMaxLineBytes) + " bytes, the most one command line may hold";
        else if (Execute(line, out, error))
            continue;
        // Pushes out earlier replies before the error is written, so the two streams keep their
        // order when they share a terminal.
        out.flush();
        // Handlers quote what came from the line; this catches texts from elsewhere (a file name
        // inside a renderer's message) and bounds the whole.
        err << "forgeworks: line " << lineNo << ": " << engine::EscapeForMessage(error, 2000) << '\n';
        return 2;
    }
    out.flush();
    return 0;
}

// Needs no stream of its own and leaves `error` for the caller to print. Blank lines and pure
// comments succeed without doing anything.
bool HeadlessDriver::Execute(std::string_view line, std::ostream& out, std::string& error) {
    auto words = SplitCommandWords(line, error);
    if (!words) return false;
    if (words->empty()) return true;
    const std::string& name = words->front();
    const auto& table = Commands();
    const auto command = std::find_if(table.begin(), table.end(), [&](const Command& c) { return c.name == name; });
    if (command == table.end()) {
        error = "unknown command " + QuoteForMessage(name) + " (help lists them)";
        return false;
    }
    const Args args(words->begin() + 1, words->end());
    // The handlers index their arguments without looking at the size; this check is what makes
    // a[0] to a[3] valid there. A handler that reads one more argument needs one more word in its
    // table entry.
    if (args.size() != WordCount(command->args)) {
        error = name + ": expected " + (command->args.empty() ? "no argument" : name + " " + std::string(command->args));
        return false;
    }
    std::string why;
    if ((this->*command->handle)(args, out, why)) {
        // Flushed after each command so that a program talking to the driver through a pipe sees
        // the reply before it has to send the next line.
        out.flush();
        return true;
    }
    error = name + ": " + why;
    return false;
}

// ---- time and keys

void HeadlessDriver::StepFrames(long long frames) {
    // Each frame advances by the same 1/fps, whatever the real time spent on it, so game time
    // depends on the number of frames alone.
    for (long long i = 0; i < frames; ++i) Game::Step(frameTime());
}

bool HeadlessDriver::Advance(double seconds, std::string& why) {
    // Phrased as a negated range so that NaN, for which both comparisons are false, is refused as
    // well. OnRun has checked this already; the test here covers callers that pass a number
    // directly.
    if (!(seconds >= 0 && seconds <= kMaxRunSeconds)) {
        why = "bad number of seconds " + Number(seconds) + " (expected 0 to " + Number(kMaxRunSeconds) + ")";
        return false;
    }
    // Rounds to the nearest whole frame: at 60 per second, 0.5 seconds are 30 frames, 0.01 seconds
    // (0.6 of a frame) become 1, and 0.005 seconds (0.3) become none.
    const long long frames = std::llround(seconds * options_.fps);
    // The limit on seconds does not imply this one: 1,000,000 seconds at 100 frames per second are
    // exactly the 100,000,000 allowed, and at any higher rate the longest run is refused here
    // before a single frame is stepped.
    if (frames > kMaxFrames) {
        why = Number(seconds) + " seconds at " + std::to_string(options_.fps) + " frames per second are more than " +
              Number(static_cast<double>(kMaxFrames)) + " frames, the most one command may run";
        return false;
    }
    StepFrames(frames);
    return true;
}

bool HeadlessDriver::OnRun(const Args& a, std::ostream&, std::string& why) {
    auto s = ParseDouble(a[0]);
    // The same range as in Advance, tested here first so that the message can quote the word as
    // typed rather than the parsed number.
    if (!s || !(*s >= 0 && *s <= kMaxRunSeconds)) {
        why = "bad number of seconds " + QuoteForMessage(a[0]) + " (expected 0 to " + Number(kMaxRunSeconds) + ")";
        return false;
    }
    return Advance(*s, why);
}

bool HeadlessDriver::OnFrames(const Args& a, std::ostream&, std::string& why) {
    auto n = ParseInt(a[0]);
    // Zero is accepted and steps nothing. The value is within kMaxFrames before StepFrames sees
    // it, which has no bound of its own.
    if (!n || *n < 0 || *n > kMaxFrames) {
        why = "bad number of frames " + QuoteForMessage(a[0]) + " (expected a whole number from 0 to " +
              Number(static_cast<double>(kMaxFrames)) + ")";
        return false;
    }
    StepFrames(*n);
    return true;
}

bool HeadlessDriver::OnKey(const Args& a, std::ostream&, std::string& why) {
    engine::KeyCode k = engine::KeyFromName(a[0]);
    if (k == engine::KeyCode::None) {
        why = "unknown key " + QuoteForMessage(a[0]);
        return false;
    }
    // Pressed and released within one frame: it counts as "went down this frame".
    engine::Input::QueueKey(k, true);
    engine::Input::QueueKey(k, false);
    StepFrames(1);
    return true;
}

// ---- buttons, taps and drags on objects

bool HeadlessDriver::OnClick(const Args& a, std::ostream&, std::string& why) {
    engine::GameObject* o = FindScenePath(a[0], why);
    if (!o) return false;
    engine::Button* button = o->GetComponent<engine::Button>();
    if (!button) {
        why = "no button at " + QuoteForMessage(a[0]);
        return false;
    }
    // A button that can't be used is an error, not a silent no-op, so a script finds out that its
    // click had no effect.
    if (!button->IsInteractable()) {
        why = "the button at " + QuoteForMessage(a[0]) + " is inactive";
        return false;
    }
    // Calls the button itself and queues no pointer event. Unlike OnTap it therefore asks for no
    // screen position, and a button outside the screen can still be clicked.
    button->Click();
    StepFrames(1);
    return true;
}

// Checks in order that the object exists, is active together with its parents, has a screen point
// and lies on the screen, so `why` names the first obstacle. OnTap and OnDrag call it before they
// queue anything.
std::optional<Vec2> HeadlessDriver::TapPoint(const std::string& path, std::string& why) const {
    engine::GameObject* o = FindScenePath(path, why);
    if (!o) return std::nullopt;
    if (!o->activeInHierarchy()) {
        why = "the object at " + QuoteForMessage(path) + " is not shown (inactive)";
        return std::nullopt;
    }
    auto p = ScreenPointOf(*o);
    if (!p) {
        why = "no camera shows the object at " + QuoteForMessage(path);
        return std::nullopt;
    }
    if (!OnScreen(*p)) {
        why = "the object at " + QuoteForMessage(path) + " is off the screen: " + DescribePoint(*p);
        return std::nullopt;
    }
    return p;
}

// Press and release fall into separate frames, two in all, unlike a key, which goes down and up in
// one. The point is taken once, so the release lands on the same pixel even if the object moved
// during the first frame.
bool HeadlessDriver::OnTap(const Args& a, std::ostream&, std::string& why) {
    auto p = TapPoint(a[0], why);
    if (!p) return false;
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, *p);
    StepFrames(1);
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, *p);
    StepFrames(1);
    return true;
}

bool HeadlessDriver::OnDrag(const Args& a, std::ostream&, std::string& why) {
    auto from = TapPoint(a[0], why);
    if (!from) return false;
    // Both ends are resolved before the press is queued; a bad PATH2 thus fails without leaving
    // the pointer held down. The target stays where it was found here, even if the object moves
    // during the drag.
    auto to = TapPoint(a[1], why);
    if (!to) return false;
    // Both ends on the screen, so is every point between them.
    engine::Input::QueuePointer(engine::Input::PointerAction::Down, *from);
    StepFrames(1);
    constexpr int kSteps = 10;
    // Starts at 1 because the press already covered the starting point, and ends with t = 1 on the
    // target. From x = 100 to x = 200 the moves go to 110, 120 and so on up to 200; with press and
    // release the drag takes 12 frames.
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        engine::Input::QueuePointer(engine::Input::PointerAction::Move, *from + (*to - *from) * t);
        StepFrames(1);
    }
    engine::Input::QueuePointer(engine::Input::PointerAction::Up, *to);
    StepFrames(1);
    return true;
}

// ---- raw input

bool HeadlessDriver::OnScreen(Vec2 p) const {
    // Written so that NaN is off the screen too.
    return p.x >= 0 && p.x <= static_cast<float>(options_.screenWidth) && p.y >= 0 &&
           p.y <= static_cast<float>(options_.screenHeight);
}

// Only words the message; callers test with OnScreen first. On a 540x960 screen, x = 547.5444 is
// printed with all its digits, so a near miss is visible.
std::string HeadlessDriver::DescribePoint(Vec2 p) const {
    return "the point (" + Coordinate(p.x) + ", " + Coordinate(p.y) + ") lies outside the " +
           std::to_string(options_.screenWidth) + "x" + std::to_string(options_.screenHeight) + " screen";
}

std::optional<Vec2> HeadlessDriver::ScreenPoint(const std::string& x, const std::string& y, std::string& why) const {
    auto px = ParseDouble(x), py = ParseDouble(y);
    if (!px || !py) {
        why = "bad coordinates " + QuoteForMessage(x) + " " + QuoteForMessage(y) + " (expected screen pixels X Y)";
        return std::nullopt;
    }
    const Vec2 p{static_cast<float>(*px), static_cast<float>(*py)};
    // Tests the converted float, the very value that gets queued, not the double it came from. The
    // edges count as on the screen: 0 and the full width or height pass.
    if (!OnScreen(p)) {
        why = DescribePoint(p);
        return std::nullopt;
    }
    return p;
}

// Sends one phase per command and keeps no record of earlier ones, so the script itself has to
// pair each down with an up. All three words are checked before the event is queued; a refused
// command changes nothing and passes no frame.
bool HeadlessDriver::OnPointer(const Args& a, std::ostream&, std::string& why) {
    auto phase = ParsePressPhase(a[0], why);
    if (!phase) return false;
    auto p = ScreenPoint(a[1], a[2], why);
    if (!p) return false;
    using Action = engine::Input::PointerAction;
    const Action action = *phase == PressPhase::Down ? Action::Down : *phase == PressPhase::Move ? Action::Move : Action::Up;
    engine::Input::QueuePointer(action, *p);
    StepFrames(1);
    return true;
}

bool HeadlessDriver::OnTouch(const Args& a, std::ostream&, std::string& why) {
    auto phase = ParsePressPhase(a[0], why);
    if (!phase) return false;
    auto id = ParseInt(a[1]);
    // Besides limiting the fingers, the range makes the narrowing to int below lossless.
    if (!id || *id < 0 || *id > kMaxFingerId) {
        why = "bad finger " + QuoteForMessage(a[1]) + " (expected 0 to " + std::to_string(kMaxFingerId) + ")";
        return false;
    }
    auto p = ScreenPoint(a[2], a[3], why);
    if (!p) return false;
    using engine::TouchPhase;
    const TouchPhase touch = *phase == PressPhase::Down ? TouchPhase::Began
                             : *phase == PressPhase::Move ? TouchPhase::Moved
                                                          : TouchPhase::Ended;
    engine::Input::QueueTouch(static_cast<int>(*id), touch, *p);
    StepFrames(1);
    return true;
}

// ---- reports

bool HeadlessDriver::OnState(const Args&, std::ostream& out, std::string&) {
    out << BuildStateJson().dump() << '\n';
    return true;
}

bool HeadlessDriver::OnInspect(const Args& a, std::ostream& out, std::string& why) {
    engine::GameObject* o = FindScenePath(a[0], why);
    if (!o) return false;
    nlohmann::json j = InspectJson(*o);
    // Where tap would press it, for scripts that drive the pointer themselves.
    auto p = o->activeInHierarchy() ? ScreenPointOf(*o) : std::nullopt;
    // Null for an inactive object or when there is no point to give. A point off the screen is
    // still reported, though `tap` would refuse it, so a script should compare it with the screen
    // size.
    j["screenPoint"] = p ? nlohmann::json::array({p->x, p->y}) : nlohmann::json();
    out << j.dump() << '\n';
    return true;
}

bool HeadlessDriver::OnPrefs(const Args&, std::ostream& out, std::string&) {
    out << BuildPrefsJson().dump() << '\n';
    return true;
}

bool HeadlessDriver::OnLog(const Args&, std::ostream& out, std::string&) {
    // Taking the lines also marks them as read, so a second `log` right after this one prints only
    // what was written in between.
    for (const engine::LogLine& l : engine::Log::TakeNew())
        out << '[' << engine::LogLevelName(l.level) << "] " << l.text << '\n';
    return true;
}

bool HeadlessDriver::OnScreenshot(const Args& a, std::ostream&, std::string& why) {
    // Steps no frame, so the picture shows the state the previous command left.
    return engine::render::SaveScreenshot(a[0], why);
}

bool HeadlessDriver::OnHelp(const Args&, std::ostream& out, std::string&) {
    out << UsageLines();
    return true;
}

bool HeadlessDriver::OnQuit(const Args&, std::ostream&, std::string&) {
    // Only raises the flag: Run leaves its loop on the next test with status 0, and a caller that
    // uses Execute directly has to ask quitRequested. The save is committed later, by
    // Game::Shutdown.
    quit_ = true;
    return true;
}
