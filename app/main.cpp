#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"
#include "app/Window.h"
#include "engine/render/OffscreenTarget.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << "forgeworks: " << error << "\n" << UsageText();
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    // A screenshot is taken without any window, with the software renderer.
    if (options->screenshot) options->headless = true;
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
    }

    std::ifstream file;
    std::istringstream none;
    std::istream* in = &std::cin;
    // For a screenshot only an explicit script is read; otherwise nothing waits on the terminal.
    if (options->screenshot && !options->script) in = &none;
    if (options->script && *options->script != "-") {
        file.open(*options->script);
        if (!file) {
            std::cerr << "forgeworks: cannot read script file " << *options->script << "\n";
            return 2;
        }
        in = &file;
    }

    if (!Game::Boot(*options, error)) {
        Game::Shutdown();
        std::cerr << "forgeworks: " << error << "\n";
        return 2;
    }
    HeadlessDriver driver(*options);
    int status = driver.Run(*in, std::cout, std::cerr);
    if (status == 0 && options->screenshot) {
        std::string problem;
        char seconds[64];
        auto end = std::to_chars(seconds, seconds + sizeof seconds, options->screenshotAfter).ptr;
        if (!driver.Execute("run " + std::string(seconds, end), std::cout, problem) ||
            !engine::render::SaveScreenshot(*options->screenshot, problem)) {
            std::cerr << "forgeworks: " << problem << '\n';
            status = 2;
        }
    }
    const int saved = Game::Shutdown();
    return status != 0 ? status : saved;
}
