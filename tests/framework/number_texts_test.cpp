// The number texts of the game, line by line as tests/fixtures/number_texts.txt holds them. The web
// build checks its own lines against the same file (web/number_texts_check.cpp), so the two builds
// write and read every one of these numbers identically. After a deliberate change of a text,
// write the file anew: build/test_framework --gtest_filter='NumberTexts*' with FORGEWORKS_WRITE_NUMBER_TEXTS=1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/World.h"
#include "support/NumberTexts.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(NumberTextsTest, TheGameWritesAndReadsEveryNumberAsTheFixtureSays) {
    engine::ResetWorld();
    const std::string report = NumberTextReport();
    const std::string file = std::string(FORGEWORKS_FIXTURES) + "/number_texts.txt";
    if (std::getenv("FORGEWORKS_WRITE_NUMBER_TEXTS")) std::ofstream(file) << report;
    std::ifstream in(file);
    ASSERT_TRUE(in) << "cannot read " << file;
    std::stringstream expected;
    expected << in.rdbuf();
    const auto want = Lines(expected.str()), got = Lines(report);
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i)
        EXPECT_EQ(i < got.size() ? got[i] : "(none)", i < want.size() ? want[i] : "(none)") << "line " << i + 1;
}

}  // namespace
