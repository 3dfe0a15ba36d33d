#include <gtest/gtest.h>

#include "game/GameComponents.h"

// Every test process knows the game's component types, as the program does once it has booted.
namespace {
class GameComponentsEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterGameComponents(); }
};
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GameComponentsEnvironment);
}  // namespace
