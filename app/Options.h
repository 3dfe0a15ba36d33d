#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Command-line options of the forgeworks program.
// The longest --autoplay: thirty game days.
inline constexpr double kMaxAutoplaySeconds = 30 * 86400;
struct Options {
    bool headless = false;
    bool help = false;
    bool dev = false;
    std::optional<std::string> script;  // file path, or "-" for standard input
    int fps = 60;
    std::filesystem::path saveDir;
    std::filesystem::path assetsDir;
    uint64_t seed = 1;
    int screenWidth = 540;
    int screenHeight = 960;
    std::optional<std::string> screenshot;
    double screenshotAfter = 0;
    // --autoplay S: the player bot plays S game seconds (headless); --report FILE: its CSV.
    std::optional<double> autoplay;
    std::optional<std::string> report;
};

// Parses argv; on a bad option returns nullopt and sets `error` to one line naming it.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();
std::filesystem::path DefaultSaveDir();
std::filesystem::path DefaultAssetsDir(const char* argv0);
