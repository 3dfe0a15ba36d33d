#pragma once
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Options.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
}

// Runs the game without a window at a fixed step and executes one command per line. The commands
// are a table (name, arguments, effect, handler); `help`, --help and the arity checks read it.
class HeadlessDriver {
public:
    // Bounds on one command, so that a slip of the keyboard cannot run for days or fill memory. The
    // longest run, 1,000,000 game seconds (60,000,000 frames at 60 per second), takes about three
    // minutes for a new game and twelve for a late-game factory (Release build).
    static constexpr double kMaxRunSeconds = 1'000'000;
    static constexpr long long kMaxFrames = 100'000'000;
    static constexpr std::size_t kMaxLineBytes = 1 << 20;
    static constexpr int kMaxFingerId = 99;

    explicit HeadlessDriver(const Options& options) : options_(options) {}

    // Executes every line of `in`; returns the process exit status (0, or 2 on a bad command, after
    // one line on `err` naming it).
    int Run(std::istream& in, std::ostream& out, std::ostream& err);
    // One command line; returns false and sets `error` when it cannot be carried out.
    bool Execute(std::string_view line, std::ostream& out, std::string& error);
    // Advances game time as `run` does (the --after of --screenshot).
    bool Advance(double seconds, std::string& error);
    // Writes a "> " prompt to `err` before each line (standard input is a terminal).
    void SetPrompt(bool prompt) { prompt_ = prompt; }
    bool quitRequested() const { return quit_; }

    // One line per command, "  run S   advance S seconds …", for help and --help.
    static std::string UsageLines();

private:
    using Args = std::vector<std::string>;
    struct Command {
        std::string_view name;
        std::string_view args;  // as the usage shows them; each blank-separated word is one argument
        std::string effect;
        bool (HeadlessDriver::*handle)(const Args& args, std::ostream& out, std::string& why);
    };
    static const std::vector<Command>& Commands();

    bool OnRun(const Args& a, std::ostream& out, std::string& why);
    bool OnFrames(const Args& a, std::ostream& out, std::string& why);
    bool OnKey(const Args& a, std::ostream& out, std::string& why);
    bool OnClick(const Args& a, std::ostream& out, std::string& why);
    bool OnTap(const Args& a, std::ostream& out, std::string& why);
    bool OnDrag(const Args& a, std::ostream& out, std::string& why);
    bool OnPointer(const Args& a, std::ostream& out, std::string& why);
    bool OnTouch(const Args& a, std::ostream& out, std::string& why);
    bool OnState(const Args& a, std::ostream& out, std::string& why);
    bool OnInspect(const Args& a, std::ostream& out, std::string& why);
    bool OnPrefs(const Args& a, std::ostream& out, std::string& why);
    bool OnLog(const Args& a, std::ostream& out, std::string& why);
    bool OnScreenshot(const Args& a, std::ostream& out, std::string& why);
    bool OnHelp(const Args& a, std::ostream& out, std::string& why);
    bool OnQuit(const Args& a, std::ostream& out, std::string& why);

    // Where a player would touch the object at `path`; it must be shown and on the screen.
    std::optional<engine::Vec2> TapPoint(const std::string& path, std::string& why) const;
    // "X" "Y" in screen pixels, on the screen.
    std::optional<engine::Vec2> ScreenPoint(const std::string& x, const std::string& y, std::string& why) const;
    bool OnScreen(engine::Vec2 p) const;
    std::string DescribePoint(engine::Vec2 p) const;
    void StepFrames(long long frames);
    float frameTime() const { return 1.0f / static_cast<float>(options_.fps); }

    Options options_;
    bool quit_ = false;
    bool prompt_ = false;
};
