#include <cstdlib>
#include <fstream>
#include <iostream>

#include "app/Game.h"
#include "app/HeadlessDriver.h"
#include "app/Options.h"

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
    if (!options->headless) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland))
            std::cerr << "forgeworks: no display found; running headless\n";
        else
            std::cerr << "forgeworks: this build has no window yet; running headless\n";
        options->headless = true;
    }

    std::ifstream file;
    std::istream* in = &std::cin;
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
    Game::Shutdown();
    return status;
}
