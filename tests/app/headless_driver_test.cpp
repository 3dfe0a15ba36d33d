// The driver's line loop on its own: prompts, the length of a line, and the README's command table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/HeadlessDriver.h"

namespace {

std::set<std::string> CommandNames(const std::string& text, const std::regex& pattern) {
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

}  // namespace

// On a terminal each line is asked for; blank lines and comments do nothing.
TEST(HeadlessDriverTest, PromptsBeforeEachLineWhenAsked) {
    HeadlessDriver driver{Options{}};
    driver.SetPrompt(true);
    std::istringstream in("\n# nothing\n   \n");
    std::ostringstream out, err;
    EXPECT_EQ(driver.Run(in, out, err), 0);
    EXPECT_EQ(err.str(), "> > > > ");
    EXPECT_EQ(out.str(), "");
}

// A line past the limit is refused once the limit is reached: the rest is never read into memory.
TEST(HeadlessDriverTest, ALineLongerThanTheLimitIsRefusedWithoutReadingItAll) {
    HeadlessDriver driver{Options{}};
    std::istringstream in("# fine\n" + std::string(3 * HeadlessDriver::kMaxLineBytes, 'x') + "\nquit\n");
    std::ostringstream out, err;
    EXPECT_EQ(driver.Run(in, out, err), 2);
    EXPECT_EQ(err.str(), "forgeworks: line 2: longer than 1048576 bytes, the most one command line may hold\n");
    EXPECT_LE(static_cast<std::size_t>(in.tellg()), 7 + HeadlessDriver::kMaxLineBytes + 1);
}

TEST(HeadlessDriverTest, TheReadmeListsEveryCommandOfTheTable) {
    std::ifstream readme(std::string(FORGEWORKS_SOURCE_ASSETS) + "/../README.md");
    ASSERT_TRUE(readme) << "README.md next to assets/";
    std::stringstream text;
    text << readme.rdbuf();
    const std::string all = text.str();
    const std::size_t from = all.find("### Headless commands");
    const std::size_t to = all.find("\n#", from + 1);
    ASSERT_NE(from, std::string::npos);
    // Table rows such as "| `run S` / `frames N` |" name one or two commands.
    const std::string section = all.substr(from, to - from);
    std::set<std::string> documented;
    std::istringstream rows(section);
    std::string row;
    while (std::getline(rows, row))
        if (row.rfind("| `", 0) == 0) {
            const std::string cell = row.substr(0, row.find(" |", 2));
            for (const std::string& name : CommandNames(cell, std::regex("`([a-z]+)"))) documented.insert(name);
        }
    EXPECT_EQ(documented, CommandNames(HeadlessDriver::UsageLines(), std::regex("\n  ([a-z]+) ")));
}
