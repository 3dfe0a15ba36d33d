/*
 * Turns the program's arguments into an Options value and supplies the usage text. ParseOptions
 * fills in the default folders first, lets each argument overwrite its field, and checks how
 * options combine only after the last one, so their order on the command line does not matter. The
 * first problem ends parsing with an empty result and a message in `error`; nothing is printed or
 * opened here.
 */
#include "app/Options.h"

#include <cstdlib>

#include "app/HeadlessDriver.h"
#include "app/Numbers.h"

// The command list is appended from the driver's own table, so a new headless command shows up
// here without an edit; the options above it are plain text and have to be kept in step with
// ParseOptions by hand.
std::string UsageText() {
    return "usage: forgeworks [options]\n"
           "  (no option)          play in a window; without a display a player bot plays at the game's\n"
           "                       pace until interrupted\n"
           "  --headless           no window: run at a fixed step and execute commands\n"
           "  --script FILE|-      headless commands from FILE or standard input (default: standard input)\n"
           "  --fps N              headless steps per second of game time (default 60; 5 fast-forwards\n"
           "                       with the results of 60 within 1 %)\n"
           "  --save DIR           save folder (default $XDG_DATA_HOME/forgeworks or ~/.local/share/forgeworks)\n"
           "  --assets DIR         game data folder (default: assets next to the program, then the source tree's)\n"
           "  --seed N             seed of the random generator\n"
           "  --screen WxH         screen size in pixels (default 540x960)\n"
           "  --dev                enable the development keys A and B in the window\n"
           "  --screenshot FILE    no window: run (the script, then) --after seconds and write the screen as PNG\n"
           "  --after S            game seconds before the screenshot (default 0)\n"
           "  --autoplay S         no window: a player bot plays S seconds of game time (as fast as it\n"
           "                       can) and prints one progress line per game minute\n"
           "  --report FILE        with --autoplay: write the progress lines to FILE as CSV\n"
           "  --help               this text\n"
           + HeadlessDriver::UsageLines();
}

// An empty variable counts as unset; otherwise XDG_DATA_HOME="" would yield the relative path
// "forgeworks". The folder is only named here, not created.
std::filesystem::path DefaultSaveDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "forgeworks";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "forgeworks";
    // With neither variable set, the save goes to a folder relative to the working directory, so
    // starting from elsewhere finds another save.
    return std::filesystem::path(".forgeworks");
}

std::filesystem::path DefaultAssetsDir(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Where /proc can't be read, the path the program was called by stands in. The error_code
    // overloads keep a failure here from throwing.
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    if (!exe.empty()) {
        std::filesystem::path beside = exe.parent_path() / "assets";
        // Looks for the refdata folder inside, so that an unrelated folder named assets beside the
        // program isn't taken for the game's data.
        if (std::filesystem::is_directory(beside / "refdata", ec)) return beside;
    }
    return std::filesystem::path(FORGEWORKS_SOURCE_ASSETS);
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    o.saveDir = DefaultSaveDir();
    o.assetsDir = DefaultAssetsDir(argc > 0 ? argv[0] : nullptr);
    // Moves the loop index on to the value, so the loop does not read it again as an option. The
    // value is taken as it stands, even with a leading dash, which is what lets "--script -"
    // through.
    auto need = [&](int& i, const std::string& flag) -> const char* {
        if (i + 1 >= argc) {
            error = "option " + flag + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    bool afterGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = nullptr;
        // Names must match in full, so "--fps=30" is an unknown option. Parsing goes on after
        // --help, and a later mistake is still reported as an error. A repeated option overwrites
        // the earlier value.
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--dev") o.dev = true;
        else if (a == "--script") {
            if (!(v = need(i, a))) return std::nullopt;
            o.script = v;
        } else if (a == "--fps") {
            if (!(v = need(i, a))) return std::nullopt;
            auto n = ParseInt(v);
            // The lower bound also protects the frame length, which is computed as 1/fps.
            if (!n || *n < 1 || *n > 1000) {
                error = "bad number for --fps: " + std::string(v) + " (expected 1 to 1000)";
                return std::nullopt;
            }
            o.fps = static_cast<int>(*n);
        } else if (a == "--save") {
            if (!(v = need(i, a))) return std::nullopt;
            o.saveDir = v;
        } else if (a == "--assets") {
            if (!(v = need(i, a))) return std::nullopt;
            o.assetsDir = v;
        } else if (a == "--seed") {
            if (!(v = need(i, a))) return std::nullopt;
            auto n = ParseInt(v);
            // Negative seeds are refused because the cast below would turn -1 into a huge unsigned
            // number.
            if (!n || *n < 0) {
                error = "bad number for --seed: " + std::string(v);
                return std::nullopt;
            }
            o.seed = static_cast<uint64_t>(*n);
        } else if (a == "--screen") {
            if (!(v = need(i, a))) return std::nullopt;
            std::string s = v;
            std::size_t x = s.find('x');
            // Without an "x" both sides stay empty and fail the test below before being read.
            // "540x960" splits into 540 and 960; "540x960x2" fails because "960x2" is not a whole
            // number.
            auto w = x == std::string::npos ? std::nullopt : ParseInt(s.substr(0, x));
            auto h = x == std::string::npos ? std::nullopt : ParseInt(s.substr(x + 1));
            if (!w || !h || *w < 64 || *h < 64 || *w > 8192 || *h > 8192) {
                error = "bad size for --screen: " + s + " (expected WxH, for example 540x960)";
                return std::nullopt;
            }
            o.screenWidth = static_cast<int>(*w);
            o.screenHeight = static_cast<int>(*h);
        } else if (a == "--screenshot") {
            if (!(v = need(i, a))) return std::nullopt;
            o.screenshot = v;
        } else if (a == "--after") {
            if (!(v = need(i, a))) return std::nullopt;
            auto s = ParseDouble(v);
            if (!s || *s < 0 || *s > 86400) {
                error = "bad number of seconds for --after: " + std::string(v);
                return std::nullopt;
            }
            o.screenshotAfter = *s;
            afterGiven = true;
        } else if (a == "--autoplay") {
            if (!(v = need(i, a))) return std::nullopt;
            auto s = ParseDouble(v);
            // Zero is refused, unlike for `run`, and the negated form turns away NaN too.
            if (!s || !(*s > 0 && *s <= kMaxAutoplaySeconds)) {
                error = "bad number of seconds for --autoplay: " + std::string(v) + " (expected more than 0, at most " +
                        std::to_string(static_cast<long long>(kMaxAutoplaySeconds)) + ")";
                return std::nullopt;
            }
            o.autoplay = *s;
        } else if (a == "--report") {
            if (!(v = need(i, a))) return std::nullopt;
            o.report = v;
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    // From here on the checks concern pairs of options, so they have to wait until all arguments
    // are read: --report may come before --autoplay.
    if (o.report && !o.autoplay) {
        error = "--report FILE needs --autoplay S";
        return std::nullopt;
    }
    if (o.autoplay && (o.script || o.screenshot)) {
        // When both are given, the message names --script.
        error = o.script ? "--autoplay plays by itself and reads no --script" : "--autoplay takes no --screenshot";
        return std::nullopt;
    }
    // The flag is needed because an explicit "--after 0" leaves the same value as the default.
    if (afterGiven && !o.screenshot) {
        error = "--after needs --screenshot FILE";
        return std::nullopt;
    }
    return o;
}
