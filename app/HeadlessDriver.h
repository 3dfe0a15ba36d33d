#pragma once
#include <iosfwd>
#include <optional>
#include <string>

#include "app/Options.h"
#include "engine/Math.h"

// Runs the game without a window at a fixed step and executes one command per line.
class HeadlessDriver {
public:
    explicit HeadlessDriver(const Options& options) : options_(options) {}

    // Executes every line of `in`; returns the process exit status (0, or 2 on a bad command).
    int Run(std::istream& in, std::ostream& out, std::ostream& err);
    // One command; returns false and sets `error` when it cannot be carried out.
    bool Execute(const std::string& line, std::ostream& out, std::string& error);
    bool quitRequested() const { return quit_; }

private:
    void StepFrames(long long frames);
    static std::optional<engine::Vec2> ScreenPointOfPath(const std::string& path);
    float frameTime() const { return 1.0f / static_cast<float>(options_.fps); }

    Options options_;
    bool quit_ = false;
};
