// The PATH of the headless commands: names, children, and [k] for the k-th of a shared name.
#include <gtest/gtest.h>

#include "app/ScenePath.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World.h"

using engine::GameObject;

namespace {

class ScenePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::ResetWorld();
        engine::Log::SetEcho(false);
        engine::Scene& s = engine::Scene::Current();
        // A hidden "Board" comes first among the roots, yet active ones are found first.
        hiddenBoard = s.CreateObject("Board");
        hiddenBoard->SetActive(false);
        board = s.CreateObject("Board");
        for (int i = 0; i < 3; ++i) {
            swords[i] = s.CreateObject("imgSword", board->transform());
            levels[i] = s.CreateObject("0", swords[i]->transform());
        }
        axe = s.CreateObject("imgAxe", board->transform());
        nested = s.CreateObject("imgSword", axe->transform());  // deeper than the board's own swords
    }
    static GameObject* Find(const char* path) {
        std::string error;
        GameObject* o = FindScenePath(path, error);
        EXPECT_EQ(o == nullptr, !error.empty()) << path << ": " << error;
        return o;
    }
    GameObject *hiddenBoard = nullptr, *board = nullptr, *axe = nullptr, *nested = nullptr;
    GameObject* swords[3] = {};
    GameObject* levels[3] = {};
};

}  // namespace

TEST_F(ScenePathTest, AnIndexPicksTheKthObjectOfThatName) {
    EXPECT_EQ(Find("Board"), board);
    EXPECT_EQ(Find("Board[0]"), board);
    EXPECT_EQ(Find("Board[1]"), hiddenBoard);  // then the inactive ones
    EXPECT_EQ(Find("Board/imgSword"), swords[0]);
    EXPECT_EQ(Find("Board/imgSword[2]"), swords[2]);
    EXPECT_EQ(Find("Board/imgSword[1]/0"), levels[1]);
    EXPECT_EQ(Find("Board[0]/imgAxe/imgSword[0]"), nested);
    // Anywhere in the scene, depth-first: the board's first sword, its level, the second sword …
    EXPECT_EQ(Find("imgSword[1]"), swords[1]);
    EXPECT_EQ(Find("imgSword[3]"), nested);
    EXPECT_EQ(Find("0[2]"), levels[2]);

    engine::Scene::Current().Destroy(swords[0]);  // gone at once for paths, though freed at frame end
    EXPECT_EQ(Find("Board/imgSword[0]"), swords[1]);
}

TEST_F(ScenePathTest, MalformedOrMissingPathsSayWhatIsWrong) {
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"Board/imgSword[3]", "no object at \"Board/imgSword[3]\": only 3 children named \"imgSword\" under \"Board\""},
        {"Board[2]", "only 2 objects named \"Board\" in the scene"},
        {"Board/imgShield", "no child named \"imgShield\" under \"Board\""},
        {"Nowhere/At/All", "no object named \"Nowhere\" in the scene"},
        {"Board/imgSword[0", "bad path \"Board/imgSword[0\": \"[\" not closed by \"]\" at the end of \"imgSword[0\""},
        {"Board/imgSword[0]x", "\"[\" not closed by \"]\" at the end of"},
        {"Board/imgSword]", "\"]\" without \"[\""},
        {"Board/[1]", "no name before \"[\""},
        {"Board/imgSword[]", "bad index in \"imgSword[]\""},
        {"Board/imgSword[-1]", "bad index"},
        {"Board/imgSword[+1]", "bad index"},
        {"Board/imgSword[ 1]", "bad index"},
        {"Board/imgSword[99999999999999999999]", "bad index"},
        {"Board//imgSword", "an empty name"},
        {"", "an empty name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(FindScenePath(c.path, error), nullptr) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }
}
