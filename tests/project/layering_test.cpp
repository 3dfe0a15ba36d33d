/*
 * Reads the source text of every layer folder, pulls out the include lines with a regular
 * expression and judges them by the first folder of each path, as written. No path is resolved on
 * disk, so a target must spell its layer to be ranked. Both tests draw on AllIncludes; the second
 * also compares the upward includes with the README table in both directions, so a missing row and
 * a stale row both fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The layers of the source tree, lowest first. A file may include its own layer and the ones below;
// an include that runs up must be listed, with its reason, in the README's "Includes that run up".
namespace {

// The position in this list is the rank, so reordering changes what counts as running up. Each
// name is also a folder under Root(): the directory walk throws if one does not exist.
const std::vector<std::string> kLayers = {"engine", "framework", "data", "model", "scene", "ui", "game", "app"};

int Rank(const std::string& layer) {
    auto it = std::find(kLayers.begin(), kLayers.end(), layer);
    return it == kLayers.end() ? -1 : static_cast<int>(it - kLayers.begin());
}

std::filesystem::path Root() { return FORGEWORKS_SOURCE_DIR; }

// A file that cannot be opened yields an empty string, not an error.
std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Include {
    std::string file;    // "framework/ToolMgr.cpp"
    std::string target;  // "data/RefUnits.h" or "<SDL.h>"
};

// Every #include of every source file of the layers, as written.
std::vector<Include> AllIncludes() {
    // Anchored at the line's start, so an include behind // does not match, while text after the
    // closing bracket or quote is ignored.
    static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    for (const std::string& layer : kLayers) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(Root() / layer)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            // Forward slashes on every platform, because the tests compare prefixes such as
            // "engine/store/".
            const std::string file = std::filesystem::relative(e.path(), Root()).generic_string();
            std::istringstream text(ReadFile(e.path()));
            std::string l;
            std::smatch m;
            while (std::getline(text, l))
                if (std::regex_search(l, m, line))
                    out.push_back({file, m[1] == "<" ? "<" + m[2].str() + ">" : m[2].str()});
        }
    }
    return out;
}

// Without a slash the whole string comes back: "Foo.h" gives "Foo.h", which Rank turns into -1.
std::string LayerOf(const std::string& path) { return path.substr(0, path.find('/')); }

// The rows "| `from` | `to` | reason |" of the README section that lists the includes running up.
std::set<std::pair<std::string, std::string>> ListedExceptions() {
    std::istringstream readme(ReadFile(Root() / "README.md"));
    static const std::regex row(R"(^\|\s*`([^`]+)`\s*\|\s*`([^`]+)`\s*\|\s*\S.*\|\s*$)");
    std::set<std::pair<std::string, std::string>> listed;
    bool inSection = false;
    std::string l;
    std::smatch m;
    while (std::getline(readme, l)) {
        // Any heading switches the state, so a subheading inside the section ends it too. Rows
        // need backticked paths and a non-empty reason, which leaves out the table's header and
        // separator.
        if (l.rfind("#", 0) == 0) inSection = l.find("Includes that run up") != std::string::npos;
        else if (inSection && std::regex_match(l, m, row)) listed.insert({m[1], m[2]});
    }
    return listed;
}

TEST(LayeringTest, TheEngineIncludesOnlyItselfAndSdlAndSqliteStayInTheirCorners) {
    for (const Include& inc : AllIncludes()) {
        const std::string layer = LayerOf(inc.file);
        if (inc.target.front() == '<') {
            const bool sdl = inc.target.rfind("<SDL", 0) == 0;
            const bool sqlite = inc.target.rfind("<sqlite", 0) == 0;
            if (sdl) {
                EXPECT_TRUE(inc.file.rfind("engine/render/", 0) == 0 || layer == "app") << inc.file;
            }
            if (sqlite) {
                EXPECT_EQ(inc.file.rfind("engine/store/", 0), 0u) << inc.file;
            }
            continue;
        }
        if (layer == "engine") {
            EXPECT_EQ(inc.target.rfind("engine/", 0), 0u) << inc.file << " includes " << inc.target;
        }
        // A target such as "../ui/X.h" would have ".." as its layer and rank -1, and so slip past
        // the test below.
        EXPECT_EQ(inc.target.find(".."), std::string::npos) << inc.file << " includes " << inc.target;
    }
}

TEST(LayeringTest, IncludesRunDownExceptTheListedOnes) {
    const auto listed = ListedExceptions();
    std::set<std::pair<std::string, std::string>> seen;
    for (const Include& inc : AllIncludes()) {
        if (inc.target.front() == '<') continue;
        const int from = Rank(LayerOf(inc.file)), to = Rank(LayerOf(inc.target));
        // From "framework/ToolMgr.cpp" (1) to "data/RefUnits.h" (2) runs up; equal or lower ranks
        // pass, and unknown layers are skipped.
        if (to < 0 || to <= from) continue;
        seen.insert({inc.file, inc.target});
        EXPECT_TRUE(listed.count({inc.file, inc.target}))
            << inc.file << " (" << LayerOf(inc.file) << ") includes " << inc.target << " from a higher layer; "
            << "remove it, or list it with its reason under \"Includes that run up\" in the README";
    }
    for (const auto& [file, target] : listed)
        EXPECT_TRUE(seen.count({file, target})) << "README lists " << file << " -> " << target
                                                << ", which no longer runs up: remove the row";
}

}  // namespace
