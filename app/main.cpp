#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Autoplay.h"
#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "app/Window.h"
#include "engine/Format.h"
#include "engine/render/OffscreenTarget.h"

namespace {

// Messages may carry outside text (a file name, a table cell); one bounded line, no raw controls.
void Fail(const std::string& message) { std::cerr << "forgeworks: " << engine::EscapeForMessage(message, 2000) << '\n'; }

extern "C" void StopAutoplay(int) { Autoplay::RequestStop(); }

// The bot plays (a whole run, or until interrupted); Ctrl-C ends it at its next look, and the
// save is committed as at any end.
int RunAutoplay(const Options& options, HeadlessDriver& driver, bool paced) {
    std::ofstream report;
    if (options.report) {
        report.open(*options.report);
        if (!report) {
            Fail("cannot write the report file " + engine::QuoteForMessage(*options.report));
            return 2;
        }
    }
    Autoplay bot(driver, options.screenWidth, options.screenHeight);
    const int status = bot.Run(options.autoplay.value_or(Autoplay::kForever), paced, std::cout,
                               options.report ? &report : nullptr, std::cerr);
    if (report.is_open() && !report.flush()) {
        Fail("cannot write the report file " + engine::QuoteForMessage(*options.report));
        return 2;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(argc, argv, error);
    if (!options) {
        Fail(error);
        std::cerr << UsageText();
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    // A screenshot is taken without any window, with the software renderer.
    if (options->screenshot || options->autoplay) options->headless = true;
    bool fellBack = false;
    if (!options->headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland)) {
            std::cerr << "forgeworks: no display found; running headless\n";
        } else if (auto status = Window::Run(*options)) {
            return *status;
        } else {
            std::cerr << "forgeworks: running headless instead\n";
        }
        options->headless = true;
        fellBack = true;
    }

    std::ifstream file;
    std::istringstream none;
    std::istream* in = &std::cin;
    // For a screenshot only an explicit script is read; otherwise nothing waits on the terminal.
    if (options->screenshot && !options->script) in = &none;
    if (options->script && *options->script != "-") {
        file.open(*options->script);
        if (!file) {
            Fail("cannot read script file " + engine::QuoteForMessage(*options->script));
            return 2;
        }
        in = &file;
    }
    // With no display and nothing to read, the bot plays instead of the program waiting on input.
    const bool botPlays = options->autoplay || (fellBack && !options->script);
    if (botPlays) {
        std::signal(SIGINT, StopAutoplay);
        std::signal(SIGTERM, StopAutoplay);
    }
    if (fellBack && botPlays)
        std::cerr << "forgeworks: a player bot plays the game at its own pace, one game second a second, and "
                     "prints a line per game minute until interrupted (Ctrl-C keeps the save); "
                     "--headless reads commands instead (see --help)\n";
    // Whoever started the program by hand learns that it now waits for commands, and how to give them.
    const bool terminal = !botPlays && in == &std::cin && isatty(STDIN_FILENO);
    if (!botPlays && in == &std::cin && (fellBack || terminal))
        std::cerr << "forgeworks: reading headless commands from standard input, one per line; "
                     "type help for the list, quit to end (see also --help)\n";

    if (!Game::Boot(*options, error)) {
        Game::Shutdown();
        Fail(error);
        return 2;
    }
    HeadlessDriver driver(*options);
    // The screenshot's memory and compressors are made ready on other threads while the game runs
    // up to it.
    if (options->screenshot) engine::render::ReadyScreenshot();
    if (botPlays) {
        const int status = RunAutoplay(*options, driver, !options->autoplay);
        const int saved = Game::Shutdown();
        return status != 0 ? status : saved;
    }
    driver.SetPrompt(terminal);
    int status = driver.Run(*in, std::cout, std::cerr);
    if (status == 0 && options->screenshot) {
        std::string problem;
        if (!driver.Advance(options->screenshotAfter, problem) ||
            !engine::render::SaveScreenshot(*options->screenshot, problem)) {
            Fail(problem);
            status = 2;
        }
    }
    engine::render::LeaveScreenshotsToExit();
    const int saved = Game::Shutdown();
    return status != 0 ? status : saved;
}
