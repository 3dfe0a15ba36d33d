// The fuzz harnesses (fuzz/Harnesses.h) in the normal suite: every input that once broke one is
// kept under tests/fixtures/fuzz/<harness>/ and replayed here, and each harness runs over the
// shipped files it is seeded from, so the harness code itself stays sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz/Harnesses.h"

namespace fs = std::filesystem;

namespace {

using Harness = std::function<void(const uint8_t*, std::size_t)>;

void Feed(const Harness& harness, const std::string& bytes) {
    harness(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A missing directory gives an empty list, so a harness with no kept inputs passes without
// running. The .gitkeep placeholder is no input and is left out.
std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::exists(dir))
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename() != ".gitkeep") files.push_back(e.path());
    return files;
}

// The name is also the harness's folder under the fuzz fixtures, so the two must match for its
// inputs to be found.
struct Named {
    const char* name;
    Harness harness;
};

const Named kHarnesses[] = {{"tables", fuzz::Tables}, {"template", fuzz::Template}, {"commands", fuzz::Commands}};

TEST(FuzzReplayTest, EveryInputThatOnceBrokeAHarnessRunsThrough) {
    for (const Named& h : kHarnesses)
        for (const fs::path& file : Files(fs::path(FORGEWORKS_FIXTURES) / "fuzz" / h.name)) {
            SCOPED_TRACE(file.string());
            Feed(h.harness, fuzz::ReadFile(file));
        }
    engine::ResetWorld();
}

TEST(FuzzReplayTest, TheHarnessesRunOverTheShippedFiles) {
    const fs::path assets = FORGEWORKS_SOURCE_ASSETS;
    for (std::size_t i = 0; i < fuzz::TableNames().size(); ++i) {
        // The input is one byte holding the table's index, followed by the table's text: table 2
        // is fed as byte 2 and then its file.
        Feed(fuzz::Tables, std::string(1, static_cast<char>(i)) +
                               fuzz::ReadFile(assets / "refdata" / (fuzz::TableNames()[i] + ".txt")));
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u) << fuzz::TableNames()[i];
    }
    std::size_t templates = 0;
    // The first part of the path relative to the assets folder decides: Atlas/a.json is passed
    // over, while a .json file elsewhere is fed as a template.
    for (const fs::path& file : Files(assets))
        if (file.extension() == ".json" && fs::relative(file, assets).begin()->string() != "Atlas") {
            Feed(fuzz::Template, fuzz::ReadFile(file));
            EXPECT_NE(engine::Scene::Current().FindByName("Input(Clone)"), nullptr) << file;
            ++templates;
        }
    // Without this lower bound, a filter that matched no file would let the loop above pass
    // without feeding anything.
    EXPECT_GT(templates, 10u);
    engine::ResetWorld();
    for (const fs::path& file : Files(fs::path(FORGEWORKS_SOURCE_DIR) / "fuzz" / "seeds" / "commands"))
        Feed(fuzz::Commands, fuzz::ReadFile(file));
    engine::ResetWorld();
}

}  // namespace
