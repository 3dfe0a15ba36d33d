#pragma once
// Runs the real forgeworks program headless on a save folder of its own, the way scripts and bots
// use it, and reads what it printed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace test {

class ProgramTest : public ::testing::Test {
protected:
    struct Result {
        int status = -1;
        std::string out, err;
    };

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("forgeworks-program-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs `script` with the options in `extra` on the folder's save ("save" unless `save` names
    // another one below the folder).
    Result Run(const std::string& script, const std::string& extra = "", const std::string& save = "save") {
        const std::filesystem::path in = dir_ / "script.txt", out = dir_ / "out.txt", err = dir_ / "err.txt";
        std::ofstream(in) << script;
        const std::string cmd = std::string("SDL_VIDEODRIVER=dummy '") + FORGEWORKS_BINARY + "' --headless --save '" +
                                (dir_ / save).string() + "' --script '" + in.string() + "' " + extra + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
        return Exec(cmd, out, err);
    }
    // Runs the program with `args` alone (no --script) on the folder's save.
    Result RunProgram(const std::string& args) {
        const std::filesystem::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string cmd = std::string("SDL_VIDEODRIVER=dummy '") + FORGEWORKS_BINARY + "' --save '" +
                                (dir_ / "save").string() + "' " + args + " </dev/null >'" + out.string() + "' 2>'" +
                                err.string() + "'";
        return Exec(cmd, out, err);
    }
    // Runs the shell command, which writes the program's output to `out` and `err`.
    static Result Exec(const std::string& cmd, const std::filesystem::path& out, const std::filesystem::path& err) {
        Result r;
        const int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Read(out);
        r.err = Read(err);
        return r;
    }
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream f(p);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // The JSON objects among the printed lines, in order.
    static std::vector<nlohmann::json> JsonLines(const std::string& text) {
        std::vector<nlohmann::json> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] == '{') out.push_back(nlohmann::json::parse(line));
        return out;
    }

    std::filesystem::path dir_;
};

}  // namespace test
