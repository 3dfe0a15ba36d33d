#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace {

// Every object template the game ships: each JSON file under the assets folder except the sprite
// tables of Atlas/, by resource path ("ui/Win_BattleWindow").
std::vector<std::string> ShippedTemplates() {
    const std::filesystem::path root = FORGEWORKS_SOURCE_ASSETS;
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::filesystem::path rel = std::filesystem::relative(entry.path(), root);
        if (*rel.begin() == "Atlas") continue;
        rel.replace_extension();
        paths.push_back(rel.generic_string());
    }
    return paths;
}

// The types are registered by the test environment exactly as the program registers them at boot
// (RegisterGameComponents), and nothing else registers a game type on the side.
TEST(GameComponentsTest, EveryShippedTemplateBuildsWithTheProgramsRegistry) {
    engine::ResetWorld();
    engine::Log::SetEcho(false);
    engine::Resources::SetRoot(FORGEWORKS_SOURCE_ASSETS);
    const std::vector<std::string> templates = ShippedTemplates();
    ASSERT_GT(templates.size(), 40u);
    for (const std::string& path : templates) {
        ASSERT_NE(engine::Resources::LoadTemplate(path), nullptr) << path;
        engine::Instantiate(path);
    }
    for (const engine::LogLine& line : engine::Log::Lines())
        EXPECT_EQ(line.text.find("unknown component type"), std::string::npos) << line.text;
}

}  // namespace
