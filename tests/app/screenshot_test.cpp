// Screenshots from the program: the headless command and the one-shot option, no display needed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Runs the built program without a display and checks the image files it writes and the status it
// ends with. Run puts the script in a file, starts the program through the shell with all its
// files under dir_, and returns the exit status; PngSize then reads an image's dimensions straight
// from its header. Each test gets a randomly named directory, which is removed afterwards.
class ScreenshotProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("forgeworks-shot-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the program with no display at all; returns the exit status.
    int Run(const std::string& args, const std::string& script = "") {
        fs::path in = dir_ / "script.txt";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the program reads it.
        std::ofstream(in) << script;
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy '" + std::string(FORGEWORKS_BINARY) +
                          "' --save '" + (dir_ / "save").string() + "' " + args + " <'" + in.string() + "' >'" +
                          (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
        int raw = std::system(cmd.c_str());
        // An abnormal end gives -1, which matches none of the statuses the tests expect.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Width and height from a PNG's header, or (-1, -1) when the file is not a PNG.
    static std::pair<int, int> PngSize(const fs::path& file) {
        std::ifstream f(file, std::ios::binary);
        unsigned char h[24] = {};
        f.read(reinterpret_cast<char*>(h), 24);
        if (f.gcount() != 24 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {-1, -1};
        // PNG stores numbers with the highest byte first: 00 00 01 68 is 256 + 104 = 360.
        auto be32 = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
        return {be32(16), be32(20)};
    }
    fs::path dir_;
};

TEST_F(ScreenshotProgramTest, HeadlessCommandAndOneShotOptionWritePngsOfTheScreenSize) {
    const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
    EXPECT_EQ(Run("--headless --screen 360x640", "run 0.5\nscreenshot " + a.string() + "\nquit\n"), 0);
    EXPECT_EQ(PngSize(a), std::make_pair(360, 640));
    // No --screen is given here, so the image must have the default size of 540 by 960.
    EXPECT_EQ(Run("--screenshot '" + b.string() + "' --after 0.25"), 0);
    EXPECT_EQ(PngSize(b), std::make_pair(540, 960));
}

TEST_F(ScreenshotProgramTest, UnwritableFileIsAnErrorWithStatusTwo) {
    // The directory "missing" is never created, so the file cannot be opened for writing.
    const std::string bad = (dir_ / "missing" / "x.png").string();
    EXPECT_EQ(Run("--headless", "screenshot " + bad + "\n"), 2);
    EXPECT_EQ(Run("--screenshot '" + bad + "'"), 2);
    EXPECT_EQ(Run("--screenshot x.png --after soon"), 2);
    EXPECT_EQ(Run("--headless --after 3"), 2) << "--after without a screenshot";
    EXPECT_FALSE(fs::exists(bad));
}

}  // namespace
